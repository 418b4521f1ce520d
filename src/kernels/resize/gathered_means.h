// Means of four source bytes gathered by byte tables, which resample rows at any ratio that shrinks
// them to no less than about half.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "kernels/cpu.h"
#include "kernels/resize/hand_written.h"

namespace xjpeg {

// Some output bytes, each made from bytes `first` and `second` of two source rows, counted from the
// group's source offset: four bytes in all.
struct GatherGroup {
  static constexpr size_t kBytes = 16;  // written from `output` on
  static constexpr size_t kReach = 32;  // read from `source` on, so each index lies below this

  uint32_t source;
  uint32_t output;
  std::array<uint8_t, kBytes> first;
  std::array<uint8_t, kBytes> second;
};

// Each output byte is the sum of its four bytes shifted right by 2 (the planes' rule).
using SumQuartersFn = void(const uint8_t* upper, const uint8_t* lower, const GatherGroup* groups,
                           size_t count, uint8_t* out);

// Each output byte is the sum of its four bytes divided by 4, except that byte `alpha` (0 to 3) of
// every four is 0xFF (the rule of four-byte pixels). Each group's output offset is a multiple of 4.
using MeanPixelBytesFn = void(const uint8_t* upper, const uint8_t* lower, const GatherGroup* groups,
                              size_t count, int alpha, uint8_t* out);

SumQuartersFn sum_quarters;
MeanPixelBytesFn mean_pixel_bytes;
namespace portable {
SumQuartersFn sum_quarters;
MeanPixelBytesFn mean_pixel_bytes;
}  // namespace portable
#ifdef XJPEG_KERNELS_NEON
namespace neon {
SumQuartersFn sum_quarters;
MeanPixelBytesFn mean_pixel_bytes;
}  // namespace neon
#endif

}  // namespace xjpeg
