// Finds the coefficients of a block that a progressive scan has to code, all 64 at once.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "kernels/cpu.h"
#include "pixel/zigzag.h"

#if defined(XJPEG_KERNELS_X86)
#include <emmintrin.h>
#elif defined(XJPEG_KERNELS_NEON)
#include <arm_neon.h>
#endif

namespace xjpeg {

// Bit i is set when the magnitude of block[i] is at least `limit`, which is 1..127.
inline uint64_t portable_magnitude_mask(const int16_t* block, int limit) {
  uint64_t mask = 0;
  for (int i = 0; i < kBlockSize; ++i) mask |= uint64_t{std::abs(block[i]) >= limit} << i;
  return mask;
}

// The vector forms first saturate the coefficients to bytes, which the small limit allows.
XJPEG_INLINE uint64_t magnitude_mask(const int16_t* block, int limit) {
#if defined(XJPEG_KERNELS_X86)
  const auto* rows = reinterpret_cast<const __m128i*>(block);
  const __m128i above = _mm_set1_epi8(limit - 1), below = _mm_set1_epi8(1 - limit);
  uint64_t mask = 0;
  for (size_t i = 0; i < 4; ++i) {
    const __m128i values = _mm_packs_epi16(rows[2 * i], rows[2 * i + 1]);
    const __m128i hits = _mm_cmpgt_epi8(values, above) | _mm_cmplt_epi8(values, below);
    mask |= static_cast<uint64_t>(_mm_movemask_epi8(hits)) << 16 * i;
  }
  return mask;
#elif defined(XJPEG_KERNELS_NEON)
  const auto row = [block, limit](int y) {
    const int8x8_t magnitudes = vqabs_s8(vqmovn_s16(vld1q_s16(block + kBlockSide * y)));
    return vand_u8(vcge_s8(magnitudes, vdup_n_s8(limit)), vcreate_u8(0x8040201008040201));
  };
  const uint8x8_t top = vpadd_u8(vpadd_u8(row(0), row(1)), vpadd_u8(row(2), row(3)));
  const uint8x8_t bottom = vpadd_u8(vpadd_u8(row(4), row(5)), vpadd_u8(row(6), row(7)));
  return vget_lane_u64(vreinterpret_u64_u8(vpadd_u8(top, bottom)), 0);
#else
  return portable_magnitude_mask(block, limit);
#endif
}

// magnitude_mask() of the first row alone, for the scans whose band ends there.
XJPEG_INLINE uint32_t first_row_magnitude_mask(const int16_t* block, int limit) {
#if defined(XJPEG_KERNELS_X86)
  const __m128i values =
      _mm_packs_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(block)), _mm_setzero_si128());
  const __m128i above = _mm_set1_epi8(limit - 1), below = _mm_set1_epi8(1 - limit);
  const __m128i hits = _mm_cmpgt_epi8(values, above) | _mm_cmplt_epi8(values, below);
  return static_cast<uint32_t>(_mm_movemask_epi8(hits)) & 0xFF;
#elif defined(XJPEG_KERNELS_NEON)
  const int8x8_t magnitudes = vqabs_s8(vqmovn_s16(vld1q_s16(block)));
  uint8x8_t bits = vand_u8(vcge_s8(magnitudes, vdup_n_s8(limit)), vcreate_u8(0x8040201008040201));
  bits = vpadd_u8(bits, bits);
  bits = vpadd_u8(bits, bits);
  return vget_lane_u8(vpadd_u8(bits, bits), 0);
#else
  uint32_t mask = 0;
  for (int i = 0; i < kBlockSide; ++i) mask |= uint32_t{std::abs(block[i]) >= limit} << i;
  return mask;
#endif
}

}  // namespace xjpeg
