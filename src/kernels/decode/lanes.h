// Four 32-bit integers as one value, which the compiler maps to a NEON or SSE register.
//
// The lanes are unsigned, so that sums and products of hostile coefficients wrap instead of
// overflowing. They stand for two's-complement numbers wherever the sign matters.
#pragma once

#include <cstdint>
#include <cstring>

#include "kernels/cpu.h"

namespace xjpeg {

inline constexpr int kLanes = 4;

using Lanes = uint32_t __attribute__((vector_size(16)));
using SignedLanes = int32_t __attribute__((vector_size(16)));

XJPEG_INLINE Lanes shift_right_signed(Lanes value, int bits) {
  return Lanes(SignedLanes(value) >> bits);
}

XJPEG_INLINE Lanes load_lanes(const int32_t* from) {
  Lanes lanes;
  std::memcpy(&lanes, from, sizeof lanes);
  return lanes;
}

XJPEG_INLINE Lanes load_lanes(const int16_t* from) {
  // Of the ways to write a widening load, this is the one that gcc turns into one instruction.
  return Lanes(SignedLanes{from[0], from[1], from[2], from[3]});
}

// Lane j of to[i] becomes lane i of from[j].
XJPEG_INLINE void transpose(const Lanes* from, Lanes* to) {
  const Lanes low01 = __builtin_shufflevector(from[0], from[1], 0, 4, 1, 5);
  const Lanes high01 = __builtin_shufflevector(from[0], from[1], 2, 6, 3, 7);
  const Lanes low23 = __builtin_shufflevector(from[2], from[3], 0, 4, 1, 5);
  const Lanes high23 = __builtin_shufflevector(from[2], from[3], 2, 6, 3, 7);
  to[0] = __builtin_shufflevector(low01, low23, 0, 1, 4, 5);
  to[1] = __builtin_shufflevector(low01, low23, 2, 3, 6, 7);
  to[2] = __builtin_shufflevector(high01, high23, 0, 1, 4, 5);
  to[3] = __builtin_shufflevector(high01, high23, 2, 3, 6, 7);
}

}  // namespace xjpeg
