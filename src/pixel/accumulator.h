// The word in which the four-point resamplers sum three channels at once.
#pragma once

#include <cstdint>

namespace xjpeg {

// Three lanes from the top down. Four samples sum to at most 1020, so no lane carries into the next
// and one addition serves all three.
using SampleAccumulator = uint32_t;

inline constexpr int kAccumulatorLaneBits = 10;
inline constexpr int kFirstLane = 2 * kAccumulatorLaneBits;  // positions of the lowest bits
inline constexpr int kSecondLane = kAccumulatorLaneBits;
inline constexpr int kThirdLane = 0;

// Reading a lane this much higher divides its sum by 4.
inline constexpr int kMeanShift = 2;

}  // namespace xjpeg
