// The block coder on AVX2, whose mask comes from byte shuffles of the non-zero flags of the
// coefficients, and whose walk uses the bit instructions that came with AVX2.
#include "kernels/encode/block_coder.h"

#ifdef XJPEG_KERNELS_X86
#include <immintrin.h>

#include <array>

// The coder's template must be compiled for AVX2 too, which a function attribute cannot ask for.
// It is instantiated with this file's own mask only, so no other file can be linked against it.
#ifdef __clang__
#pragma clang attribute push(__attribute__((target("avx2,bmi,bmi2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,bmi,bmi2")
#endif

namespace xjpeg {
namespace {

constexpr int kLaneBytes = 16;
constexpr int kSources = kBlockSize / kLaneBytes;  // groups of two rows
constexpr uint8_t kNoLane = 0x80;                  // a shuffle makes zero of this index

// For each group of two rows, and each half of the zig-zag positions taken from the last, where
// each position finds its flag in that row group, if it lies there. The last position comes
// first, so that the mask of the flags has position 0 on top.
constexpr auto kShuffles = [] {
  std::array<std::array<std::array<uint8_t, 2 * kLaneBytes>, 2>, kSources> shuffles{};
  for (int source = 0; source < kSources; ++source) {
    for (int p = 0; p < kBlockSize; ++p) {
      const int lane = DORVJ_NATURAL_ORDER[kBlockSize - 1 - p] - kLaneBytes * source;
      shuffles[source][p / (2 * kLaneBytes)][p % (2 * kLaneBytes)] =
          lane >= 0 && lane < kLaneBytes ? lane : kNoLane;
    }
  }
  return shuffles;
}();

// Each 128-bit half of a shuffle reaches only its own half, so both halves hold the same row group.
uint64_t zigzag_mask(const int16_t* block) {
  const auto* rows = reinterpret_cast<const __m128i*>(block);
  __m256i zigzag[2] = {_mm256_setzero_si256(), _mm256_setzero_si256()};
  for (int source = 0; source < kSources; ++source) {
    const __m128i flags =
        _mm_packs_epi16(_mm_loadu_si128(rows + 2 * source), _mm_loadu_si128(rows + 2 * source + 1));
    const __m256i both = _mm256_broadcastsi128_si256(flags);
    for (int half = 0; half < 2; ++half) {
      const auto* shuffle = reinterpret_cast<const __m256i*>(kShuffles[source][half].data());
      zigzag[half] =
          _mm256_or_si256(zigzag[half], _mm256_shuffle_epi8(both, _mm256_loadu_si256(shuffle)));
    }
  }
  const auto zeros = [](__m256i bytes) {
    return uint64_t{static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_setzero_si256())))};
  };
  return ~(zeros(zigzag[0]) | zeros(zigzag[1]) << 2 * kLaneBytes);
}

// The values are coded as they are reached: a few scalar instructions, which x86 overlaps well.
class Avx2Coefficients : public PortableCoefficients {
 public:
  explicit Avx2Coefficients(const int16_t* block)
      : PortableCoefficients(block), mask_(zigzag_mask(block)) {}
  uint64_t mask() const { return mask_; }

 private:
  uint64_t mask_;
};

}  // namespace

uint8_t* avx2_encode_block(BitWriter* writer, uint8_t* next, const int16_t* block, int last_dc,
                           const HuffmanCodes* dc, const HuffmanCodes* ac) {
  return block_coder::encode_block<Avx2Coefficients>(writer, next, block, last_dc, dc, ac);
}

}  // namespace xjpeg

#ifdef __clang__
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
