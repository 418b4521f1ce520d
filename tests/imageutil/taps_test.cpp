// The taps that the resizers read.
#include <gtest/gtest.h>

#include <vector>

#include "imageutil/taps.h"

namespace xjpeg::testing {
namespace {

// Walking the taps of many outputs, a batch at a time, gives each output the taps of its own.
TEST(Taps, WalkGivesEachOutputItsOwn) {
  constexpr int32_t kStart = 5, kCount = 250;
  for (const Taps& taps : {Taps::quarters(1000, 301), Taps::coarse_quarters(77, 300)}) {
    std::vector<int32_t> walked, expected;
    taps.for_each(kStart, kCount, [&](int32_t n, int32_t first, int32_t second) {
      walked.insert(walked.end(), {n, first, second});
    });
    for (int32_t n = 0; n < kCount; ++n) {
      expected.insert(expected.end(), {n, taps.first[kStart + n], taps.second[kStart + n]});
    }
    EXPECT_EQ(walked, expected);
  }
}

}  // namespace
}  // namespace xjpeg::testing
