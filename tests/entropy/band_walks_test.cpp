// Both walks of a refinement band against a plain one, on every machine: each processor takes only
// one of them in a real decode.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "decoder/entropy/band_walks.h"
#include "support/picture.h"

namespace xjpeg::testing {
namespace {

// A band position by position: which coefficients earlier scans made non-zero.
struct PlainWalk {
  ScanHeader scan;
  std::array<bool, kBlockSize> earlier{};
  int position;

  static constexpr int kPastBand = -1;

  // The place of the zero behind `run` zeros, or kPastBand, and how many coefficients lie between.
  struct Pass {
    int place;
    int passed;
  };

  Pass pass(int run) {
    int passed = 0;
    for (; position <= scan.Se; ++position) {
      if (earlier[position]) {
        ++passed;
      } else if (run-- == 0) {
        return {position++, passed};
      }
    }
    return {kPastBand, passed};
  }

  int pass_rest() {
    int passed = 0;
    for (; position <= scan.Se; ++position) passed += earlier[position];
    return passed;
  }
};

template <class Walk>
void check_walk(const char* name) {
  Random random(7);
  for (int trial = 0; trial < 3000; ++trial) {
    ScanHeader scan{};
    scan.Ss = static_cast<uint8_t>(random.between(1, kBlockSize - 1));
    scan.Se = static_cast<uint8_t>(random.between(scan.Ss, kBlockSize - 1));
    PlainWalk plain{scan, {}, scan.Ss};
    // From empty bands to full ones, as the first and the last refinements see them.
    const int density = random.between(0, 8);
    CoefficientMask mask = 0;
    std::vector<int> positions;
    for (int k = scan.Ss; k <= scan.Se; ++k) {
      if (random.between(1, 8) > density) continue;
      plain.earlier[k] = true;
      mask |= CoefficientMask{1} << k;
      positions.push_back(k);
    }

    const typename Walk::Earlier earlier{mask};
    auto listed = earlier.positions();
    for (const int position : positions) ASSERT_EQ(listed.next(), position) << name;

    Walk walk(scan, earlier);
    const int passes = random.between(0, 6);
    for (int p = 0; p < passes && !walk.empty(); ++p) {
      const int run = random.between(0, 15);
      const PlainWalk::Pass expected = plain.pass(run);
      const int place = walk.pass(run);
      const int got = walk.past_band(place) ? PlainWalk::kPastBand : place;
      ASSERT_EQ(got, expected.place) << name << ", trial " << trial << ", run " << run;
      ASSERT_EQ(walk.passed(), expected.passed) << name << ", trial " << trial;
      ASSERT_EQ(walk.empty(), plain.position > scan.Se) << name << ", trial " << trial;
    }
    // An end-of-band run takes the corrections of all that is left.
    const int rest = plain.pass_rest();
    walk.pass_rest();
    ASSERT_EQ(walk.passed(), rest) << name << ", trial " << trial;
  }
}

TEST(BandWalks, PlaceAndCountAsAPlainWalkOverAnyBand) {
  check_walk<MaskWalk>("masks");
  check_walk<ListWalk>("lists");
}

}  // namespace
}  // namespace xjpeg::testing
