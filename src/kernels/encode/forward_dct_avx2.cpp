// The forward DCT on AVX2. Each half of a register holds a row of another block, so two blocks take
// the instructions of one and no value ever crosses between the halves.
#include "kernels/cpu.h"
#include "kernels/encode/forward_dct.h"

#ifdef XJPEG_KERNELS_X86
#include <immintrin.h>

#include <algorithm>

#include "kernels/encode/kernel_set.h"
#include "pixel/zigzag.h"

// The templates must be compiled for AVX2 too, which a function attribute cannot ask for. They are
// instantiated with this file's own type only, so no other file can be linked against them.
XJPEG_BEGIN_TARGET("avx2")

#include "kernels/encode/forward_dct_x86.h"

namespace xjpeg {
namespace {

struct Avx2 {
  using Row = int16_t __attribute__((vector_size(32)));
  using Sums = int32_t __attribute__((vector_size(32)));

  static Row load(const int16_t* row) {
    return Row(_mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(row + kBlockSize),
                                   reinterpret_cast<const __m128i*>(row)));
  }
  static void store(int16_t* row, Row values) {
    _mm256_storeu2_m128i(reinterpret_cast<__m128i*>(row + kBlockSize),
                         reinterpret_cast<__m128i*>(row), __m256i(values));
  }
  static void zip(Row a, Row b, Row& low, Row& high) {
    low = Row(_mm256_unpacklo_epi16(__m256i(a), __m256i(b)));
    high = Row(_mm256_unpackhi_epi16(__m256i(a), __m256i(b)));
  }
  static Sums multiply_pairs(Row a, Row b) {
    return Sums(_mm256_madd_epi16(__m256i(a), __m256i(b)));
  }
  static Row narrow(Sums a, Sums b) { return Row(_mm256_packs_epi32(__m256i(a), __m256i(b))); }

  // Divides as the quantiser does. Both halves hold the same row of two blocks, so they take the
  // same divisors. Taking the top half of the product with the scale shifts right by the shift.
  static Row quantize(Row x, const uint16_t* divisors) {
    const auto row = [divisors](int offset) {
      return _mm256_broadcastsi128_si256(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(divisors + offset)));
    };
    const __m256i magnitude = _mm256_add_epi16(_mm256_abs_epi16(__m256i(x)), row(kCorrectionRow));
    const __m256i quotient =
        _mm256_mulhi_epu16(_mm256_mulhi_epu16(magnitude, row(kReciprocalRow)), row(kScaleRow));
    return Row(_mm256_sign_epi16(quotient, __m256i(x)));
  }
};

template <bool kQuantize>
void transform_pairs(int16_t* blocks, uint32_t pairs, const uint16_t* divisors) {
  for (; pairs > 0; --pairs, blocks += ptrdiff_t{2} * kBlockSize) {
    fdct::transform_blocks<fdct::X86Lanes<Avx2>, kQuantize>(blocks, divisors);
  }
}

}  // namespace
}  // namespace xjpeg

XJPEG_END_TARGET

void xjpeg::avx2_fdct_islow(int16_t* blocks, uint32_t count) {
  transform_pairs<false>(blocks, count / 2, nullptr);
  if (count % 2) sse2_fdct_islow(blocks + (count - 1) * size_t{kBlockSize}, 1);
}

// A last block without a partner is transformed beside a copy of itself.
void xjpeg::avx2_quantized_fdct_islow(int16_t* blocks, uint32_t count, const uint16_t* divisors) {
  transform_pairs<true>(blocks, count / 2, divisors);
  if (count % 2 == 0) return;
  int16_t* const last = blocks + (count - 1) * size_t{kBlockSize};
  alignas(32) int16_t pair[2 * kBlockSize];
  std::copy_n(last, kBlockSize, pair);
  std::copy_n(last, kBlockSize, pair + kBlockSize);
  transform_pairs<true>(pair, 1, divisors);
  std::copy_n(pair, kBlockSize, last);
}
#endif
