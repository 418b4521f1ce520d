// The forward DCT on SSE2.
#include "kernels/encode/forward_dct.h"

#ifdef XJPEG_KERNELS_X86
#include <emmintrin.h>

#include "kernels/encode/forward_dct_x86.h"
#include "pixel/zigzag.h"

namespace xjpeg {
namespace {

struct Sse2 {
  using Row = int16_t __attribute__((vector_size(16)));
  using Sums = int32_t __attribute__((vector_size(16)));

  // The cast makes this an aligned access, so the row must lie on a 16-byte boundary.
  static Row load(const int16_t* row) { return *reinterpret_cast<const Row*>(row); }
  static void store(int16_t* row, Row values) { *reinterpret_cast<Row*>(row) = values; }
  // Puts each value of a beside its partner in b, so that multiply_pairs can sum their two
  // products in one 32-bit lane.
  static void zip(Row a, Row b, Row& low, Row& high) {
    low = Row(_mm_unpacklo_epi16(__m128i(a), __m128i(b)));
    high = Row(_mm_unpackhi_epi16(__m128i(a), __m128i(b)));
  }
  static Sums multiply_pairs(Row a, Row b) { return Sums(_mm_madd_epi16(__m128i(a), __m128i(b))); }
  // The four sums of a come first, then those of b, which restores the order that zip split. Sums
  // beyond 16 bits saturate.
  static Row narrow(Sums a, Sums b) { return Row(_mm_packs_epi32(__m128i(a), __m128i(b))); }
};

}  // namespace

void sse2_fdct_islow(int16_t* blocks, uint32_t count) {
  for (; count > 0; --count, blocks += kBlockSize) {
    fdct::transform_blocks<fdct::X86Lanes<Sse2>>(blocks);
  }
}

}  // namespace xjpeg
#endif
