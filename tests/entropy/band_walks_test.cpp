// Both walks of a refinement band against a plain one, and the corrections in either width against
// one bit at a time, on every machine: each processor takes only some of them in a real decode.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "decoder/entropy/band_walks.h"
#include "support/bytes.h"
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

// A block whose `count` earlier coefficients have random values, some with the step's bit set.
struct Refined {
  std::array<Block, kBlockSize> block{};
  CoefficientMask earlier = 0;
};

Refined random_earlier(Random& random, int count, int step) {
  Refined refined;
  std::vector<int> positions(kBlockSize - 1);
  for (int k = 1; k < kBlockSize; ++k) positions[k - 1] = k;
  for (int i = 0; i < count; ++i) {
    std::swap(positions[i], positions[random.between(i, kBlockSize - 2)]);
    const int magnitude = random.between(1, 40) * step;
    refined.block[kPlaces.index[positions[i]]] =
        static_cast<Block>(random.between(0, 1) ? magnitude : -magnitude);
    refined.earlier |= CoefficientMask{1} << positions[i];
  }
  return refined;
}

// Applies the corrections of `refined` from `data`, read in pieces of `pieces` bits, and returns
// the bits taken.
template <class Word>
size_t correct_in(Refined& refined, const Bytes& data, const std::vector<int>& pieces, int step) {
  JpegInfo ji{};
  ji.entropy.next = data.data();
  ji.entropy.plain_end = data.data() + data.size() - 2 * sizeof(BitBuffer);
  BitReader reader(ji);
  Corrections<Word> corrections;
  for (const int piece : pieces) corrections.read(reader, piece);
  EXPECT_TRUE(reader.finish());
  corrections.apply(MaskWalk::Earlier{refined.earlier}.positions(), step, refined.block.data());
  return 8 * static_cast<size_t>(ji.entropy.next - data.data()) - ji.entropy.bits.bit_count;
}

TEST(BandWalks, CorrectionsInEitherWidthMoveCoefficientsAsOneBitAtATime) {
  Random random(11);
  for (int trial = 0; trial < 3000; ++trial) {
    const int step = 1 << random.between(0, 6);
    const int count = random.between(1, kBlockSize - 1);
    const Refined before = random_earlier(random, count, step);
    Bytes data(kBlockSize + 32);
    for (uint8_t& byte : data) byte = static_cast<uint8_t>(random.between(0, 255));
    // Runs pass a few coefficients at a time, an end-of-band run all that are left.
    std::vector<int> pieces;
    for (int left = count; left > 0;) {
      pieces.push_back(std::min(left, random.between(1, random.between(0, 3) ? 4 : 40)));
      left -= pieces.back();
    }

    Refined expected = before;
    int bit = 0;
    for (int k = 1; k < kBlockSize; ++k) {
      if (!(before.earlier >> k & 1)) continue;
      Block& value = expected.block[kPlaces.index[k]];
      const bool one = data[bit / 8] >> (7 - bit % 8) & 1;
      ++bit;
      if (one && (std::abs(value) & step) == 0)
        value = static_cast<Block>(value + (value > 0 ? step : -step));
    }

    Refined wide = before;
    ASSERT_EQ(correct_in<uint64_t>(wide, data, pieces, step), static_cast<size_t>(count));
    ASSERT_EQ(wide.block, expected.block) << "64 bits, trial " << trial;
    if (count > Corrections<uint32_t>::kWordBits) continue;
    Refined narrow = before;
    ASSERT_EQ(correct_in<uint32_t>(narrow, data, pieces, step), static_cast<size_t>(count));
    ASSERT_EQ(narrow.block, expected.block) << "32 bits, trial " << trial;
  }
}

}  // namespace
}  // namespace xjpeg::testing
