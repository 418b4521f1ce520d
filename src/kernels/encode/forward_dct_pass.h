// One 8-point pass of the accurate forward DCT (Loeffler, Ligtenberg and Moschytz), written once
// for scalars and for every vector unit.
//
// `Lanes` supplies a type Row of 16-bit values with +, - and shifts, and a type Wide of 32-bit
// sums. The weights are template arguments, so that a vector unit may keep them all in registers:
//   Wide dot<ka, kb>(Row a, Row b)                   a * ka + b * kb
//   Wide add_dot<ka, kb>(Wide sum, Row a, Row b)     sum + a * ka + b * kb
//   Row descale<bits>(Wide)                          divided by 2^bits, halves rounded up
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "kernels/cpu.h"

namespace xjpeg::fdct {

inline constexpr int kConstantBits = 13;  // fraction bits of the multipliers
inline constexpr int kExtraBits = 2;      // precision carried from the first pass to the second

constexpr int fixed(double value) { return static_cast<int>(value * (1 << kConstantBits) + 0.5); }

// Each multiplier of the factorisation is rounded by itself and the flow graph is then multiplied
// out. That gives the very same integers, in the shape that multiply-add instructions want.
inline constexpr int kEven = fixed(0.541196100);
inline constexpr int kEvenOuter = kEven + fixed(0.765366865);
inline constexpr int kEvenInner = kEven - fixed(1.847759065);
inline constexpr int kOdd = fixed(1.175875602);
inline constexpr int kOdd02 = kOdd - fixed(0.390180644);
inline constexpr int kOdd13 = kOdd - fixed(1.961570560);
inline constexpr int kOdd03 = -fixed(0.899976223);
inline constexpr int kOdd12 = -fixed(2.562915447);

// Row i gives output 2i + 1 from the differences x[j] - x[7 - j].
inline constexpr int16_t kOddWeights[4][4] = {
    {fixed(1.501321110) + kOdd03 + kOdd02, kOdd, kOdd02, kOdd + kOdd03},
    {kOdd, fixed(3.072711026) + kOdd12 + kOdd13, kOdd + kOdd12, kOdd13},
    {kOdd02, kOdd + kOdd12, fixed(2.053119869) + kOdd12 + kOdd02, kOdd},
    {kOdd + kOdd03, kOdd13, kOdd, fixed(0.298631336) + kOdd03 + kOdd13},
};

enum class Pass { kRows, kColumns, kColumnsRounded };

// Sums stay within 16 bits: the largest is that of 64 samples of -128, scaled by 2^kExtraBits.
template <class Lanes, Pass kPass>
XJPEG_INLINE void transform(typename Lanes::Row (&x)[8]) {
  using Row = typename Lanes::Row;
  constexpr int kBits = kConstantBits + (kPass == Pass::kRows ? -kExtraBits : kExtraBits);

  const Row d0 = x[0] - x[7], d1 = x[1] - x[6], d2 = x[2] - x[5], d3 = x[3] - x[4];
  const Row s0 = x[0] + x[7], s1 = x[1] + x[6], s2 = x[2] + x[5], s3 = x[3] + x[4];

  const Row outer = s0 + s3, inner = s1 + s2;
  if constexpr (kPass == Pass::kRows) {
    x[0] = (outer + inner) << kExtraBits;
    x[4] = (outer - inner) << kExtraBits;
  } else {
    constexpr int16_t kBias = kPass == Pass::kColumnsRounded ? 1 << (kExtraBits - 1) : 0;
    x[0] = (outer + inner + kBias) >> kExtraBits;
    x[4] = (outer - inner + kBias) >> kExtraBits;
  }
  const Row slope = s0 - s3, bend = s1 - s2;
  x[2] = Lanes::template descale<kBits>(Lanes::template dot<kEvenOuter, kEven>(slope, bend));
  x[6] = Lanes::template descale<kBits>(Lanes::template dot<kEven, kEvenInner>(slope, bend));

  [&]<size_t... i>(std::index_sequence<i...>) {
    ((x[2 * i + 1] = Lanes::template descale<kBits>(
          Lanes::template add_dot<kOddWeights[i][2], kOddWeights[i][3]>(
              Lanes::template dot<kOddWeights[i][0], kOddWeights[i][1]>(d0, d1), d2, d3))),
     ...);
  }
  (std::make_index_sequence<4>());
}

// A vector unit also supplies `zip(Row a, Row b, Row& low, Row& high)`, which interleaves the two
// rows. Three rounds of that turn eight rows into eight columns.
template <class Lanes>
XJPEG_INLINE void transpose(typename Lanes::Row (&x)[8]) {
#pragma GCC unroll 3
  for (int round = 0; round < 3; ++round) {
    const typename Lanes::Row in[8] = {x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7]};
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) Lanes::zip(in[i], in[i + 4], x[2 * i], x[2 * i + 1]);
  }
}

// A vector unit may bring a transposition of its own, in fewer instructions than three rounds.
template <class Lanes>
XJPEG_INLINE void turn(typename Lanes::Row (&x)[8]) {
  if constexpr (requires { Lanes::transpose(x); }) {
    Lanes::transpose(x);
  } else {
    transpose<Lanes>(x);
  }
}

// Transforms as many blocks as a Row holds, given as columns (x[u] holds column u of each row), and
// stores them by rows. With kQuantize, each row is divided on the way out by its row of the divisor
// table (see kernels/encode/kernel_set.h), for which a vector unit supplies
//   Row quantize(Row x, const uint16_t* divisors)    x divided by divisors[k * 64] for k = 0..3
template <class Lanes, bool kQuantize = false>
XJPEG_INLINE void transform_columns(typename Lanes::Row (&x)[8], int16_t* blocks,
                                    const uint16_t* divisors = nullptr) {
  transform<Lanes, Pass::kRows>(x);
  turn<Lanes>(x);
  transform<Lanes, Pass::kColumns>(x);
#pragma GCC unroll 8
  for (ptrdiff_t i = 0; i < 8; ++i) {
    if constexpr (kQuantize) {
      Lanes::store(blocks + 8 * i, Lanes::quantize(x[i], divisors + 8 * i));
    } else {
      Lanes::store(blocks + 8 * i, x[i]);
    }
  }
}

// Transforms as many blocks as `Lanes::load` and `Lanes::store` move a row of at once.
template <class Lanes, bool kQuantize = false>
XJPEG_INLINE void transform_blocks(int16_t* blocks, const uint16_t* divisors = nullptr) {
  typename Lanes::Row x[8];
#pragma GCC unroll 8
  for (ptrdiff_t i = 0; i < 8; ++i) x[i] = Lanes::load(blocks + 8 * i);
  turn<Lanes>(x);
  transform_columns<Lanes, kQuantize>(x, blocks, divisors);
}

}  // namespace xjpeg::fdct
