// The level shift on AVX2, and the encoder's transform of a run of blocks side by side: the level
// shift of each, in the same call, then the quantising DCT of them all.
#include "kernels/cpu.h"
#include "kernels/encode/forward_dct.h"
#include "kernels/encode/kernel_set.h"

#ifdef XJPEG_KERNELS_X86
#include <immintrin.h>

#include <cstddef>

XJPEG_BEGIN_TARGET("avx2")

namespace xjpeg {
namespace {

constexpr int kMidSample = 128;

// A block of samples less 128, as 16-bit values, two rows to a register.
XJPEG_INLINE void shift_block(const uint8_t* const* rows, uint32_t column, int16_t* block) {
  const __m256i middle = _mm256_set1_epi16(kMidSample);
  for (int y = 0; y < kBlockSide; y += 2) {
    const __m128i pair =
        _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[y] + column)),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[y + 1] + column)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(block + ptrdiff_t{kBlockSide} * y),
                        _mm256_sub_epi16(_mm256_cvtepu8_epi16(pair), middle));
  }
}

}  // namespace

void avx2_level_shift(const uint8_t* const* rows, uint32_t column, int16_t* block) {
  shift_block(rows, column, block);
}

void avx2_transform(const uint8_t* const* rows, uint32_t column, const uint16_t* divisors,
                    int16_t* blocks, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    shift_block(rows, column + kBlockSide * i, blocks + size_t{kBlockSize} * i);
  }
  avx2_quantized_fdct_islow(blocks, count, divisors);
}

}  // namespace xjpeg

XJPEG_END_TARGET
#endif
