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
using HalfLanes = int16_t __attribute__((vector_size(16)));  // the same register as eight lanes
using ByteLanes = uint8_t __attribute__((vector_size(16)));  // and as sixteen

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

XJPEG_INLINE void interleave(Lanes a, Lanes b, Lanes* out) {
  out[0] = __builtin_shufflevector(a, b, 0, 4, 1, 5);
  out[1] = __builtin_shufflevector(a, b, 2, 6, 3, 7);
}

XJPEG_INLINE void interleave(HalfLanes a, HalfLanes b, HalfLanes* out) {
  out[0] = __builtin_shufflevector(a, b, 0, 8, 1, 9, 2, 10, 3, 11);
  out[1] = __builtin_shufflevector(a, b, 4, 12, 5, 13, 6, 14, 7, 15);
}

XJPEG_INLINE void interleave(ByteLanes a, ByteLanes b, ByteLanes* out) {
  out[0] = __builtin_shufflevector(a, b, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
  out[1] =
      __builtin_shufflevector(a, b, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
}

template <class Vector>
inline constexpr int kLanesOf = sizeof(Vector) / sizeof(Vector{}[0]);

// Lane j of to[i] becomes lane i of from[j]. Interleaving the upper half of the rows with the
// lower does that after log2(rows) rounds.
template <class Vector>
XJPEG_INLINE void transpose(const Vector* from, Vector* to) {
  constexpr int kSide = kLanesOf<Vector>;
  for (int span = 1; span < kSide; span *= 2) {
    Vector mixed[kSide];
    for (int i = 0; i < kSide / 2; ++i) interleave(from[i], from[i + kSide / 2], &mixed[2 * i]);
    for (int i = 0; i < kSide; ++i) to[i] = mixed[i];
    from = to;
  }
}

}  // namespace xjpeg
