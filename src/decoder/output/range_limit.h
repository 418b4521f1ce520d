// The tables through which an inverse DCT turns its results into samples.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "pixel/color.h"

namespace xjpeg {

// Indexed by the low ten bits of a result, which is centred on 0: no block can index outside it,
// and results from -512 to 511 are clamped properly.
inline constexpr int kRangeBits = 10;
inline constexpr int kRangeMask = (1 << kRangeBits) - 1;
using RangeLimitTable = std::array<uint8_t, kRangeMask + 1>;

template <class Sample>
constexpr RangeLimitTable make_range_limit(Sample sample) {
  RangeLimitTable table{};
  constexpr int kHalf = 1 << (kRangeBits - 1);
  for (int result = -kHalf; result < kHalf; ++result) table[result & kRangeMask] = sample(result);
  return table;
}

inline constexpr RangeLimitTable kRangeLimit =
    make_range_limit([](int result) { return clamp_sample(result + kLevelShift); });

// For chroma when the caller asks for muted colours: 15/16 of the saturation, within 23 to 233.
// A result below the sample range becomes neutral.
inline constexpr RangeLimitTable kMutedChromaRangeLimit = make_range_limit([](int result) {
  return result < -kLevelShift ? kNeutralChroma
                               : kNeutralChroma + 15 * std::clamp(result, -112, 112) / 16;
});

}  // namespace xjpeg
