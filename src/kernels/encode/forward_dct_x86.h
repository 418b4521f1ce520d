// The lanes of the forward DCT on x86, for either register width.
#pragma once

#include <cstdint>

#include "kernels/encode/forward_dct_pass.h"

namespace xjpeg::fdct {

// `Unit` supplies the vector types Row and Sums, load, store and zip, and two instructions:
// multiply_pairs (pmaddwd) and narrow (packssdw).
template <class Unit>
struct X86Lanes : Unit {
  using Row = typename Unit::Row;
  using Sums = typename Unit::Sums;
  struct Wide {
    Sums low, high;
  };

  template <int kA, int kB>
  static Wide dot(Row a, Row b) {
    const Sums weights = Sums{} + (kB << 16 | static_cast<uint16_t>(kA));
    Row low, high;
    Unit::zip(a, b, low, high);
    return {Unit::multiply_pairs(low, Row(weights)), Unit::multiply_pairs(high, Row(weights))};
  }
  template <int kA, int kB>
  static Wide add_dot(Wide sum, Row a, Row b) {
    const Wide product = dot<kA, kB>(a, b);
    return {sum.low + product.low, sum.high + product.high};
  }
  template <int kBits>
  static Row descale(Wide sum) {
    constexpr int kHalf = 1 << (kBits - 1);
    return Unit::narrow((sum.low + kHalf) >> kBits, (sum.high + kHalf) >> kBits);
  }
};

}  // namespace xjpeg::fdct
