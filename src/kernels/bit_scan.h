// Counting, finding and visiting the set bits of a 64-bit mask of coefficients.
//
// A 32-bit processor has no instruction for either on a 64-bit word, and the compiler calls a
// library routine for each, even for a 32-bit count on ARM. NEON counts the ones of each byte in
// one instruction and adds the bytes in three more, and the lowest set bit is found in one half.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "kernels/cpu.h"

#if defined(XJPEG_KERNELS_NEON)
#include <arm_neon.h>
#endif

namespace xjpeg {

inline constexpr bool kWideWords = sizeof(size_t) >= sizeof(uint64_t);

XJPEG_INLINE int count_ones(uint64_t mask) {
#if defined(XJPEG_KERNELS_NEON)
  if constexpr (!kWideWords) {
    const uint8x8_t per_byte = vcnt_u8(vcreate_u8(mask));
    return static_cast<int>(vget_lane_u64(vpaddl_u32(vpaddl_u16(vpaddl_u8(per_byte))), 0));
  }
#endif
  return std::popcount(mask);
}

// The position of the lowest set bit of a mask that is not 0.
XJPEG_INLINE int lowest_one(uint64_t mask) {
  if constexpr (kWideWords) return std::countr_zero(mask);
  const auto low = static_cast<uint32_t>(mask);
  return low ? std::countr_zero(low) : 32 + std::countr_zero(static_cast<uint32_t>(mask >> 32));
}

// Calls `visit(position)` for each set bit of `mask`, from the lowest. A 32-bit processor scans
// each half on its own, as it has no instruction for a 64-bit word.
template <class Visit>
XJPEG_INLINE void for_each_one(uint64_t mask, Visit visit) {
  if constexpr (kWideWords) {
    for (; mask != 0; mask &= mask - 1) visit(std::countr_zero(mask));
  } else {
    constexpr int kHalf = 32;
    for (auto low = static_cast<uint32_t>(mask); low != 0; low &= low - 1) {
      visit(std::countr_zero(low));
    }
    for (auto high = static_cast<uint32_t>(mask >> kHalf); high != 0; high &= high - 1) {
      visit(kHalf + std::countr_zero(high));
    }
  }
}

}  // namespace xjpeg
