// The inverse DCT kernels: against the cosines, and bit for bit against plain integer formulas.
#include "decoder/output/idct.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <vector>

#include "support/picture.h"

namespace xjpeg::testing {
namespace {

// A plain std::array of int16_t promises only the alignment of its elements, so the type asks for
// kVectorBytes itself. It remains an aggregate, and {} still makes a block of zeros.
struct alignas(kVectorBytes) Coefficients : std::array<int16_t, kBlockSize> {};

// The samples of a block, row after row. Fails the test if the kernel writes beside them.
Bytes run(IdctFn kernel, Size size, const Coefficients& coef, const QuantTable& quantisers,
          const RangeLimitTable& range_limit = kRangeLimit) {
  // Up to eight samples from column 5 take bytes 5 to 12 of a 24-byte row. The 5 bytes before them
  // and the 11 after them are there to show a stray write.
  constexpr int kStride = 24, kColumn = 5;
  constexpr uint8_t kUntouched = 0xA5;
  Bytes canvas(size.height * kStride, kUntouched);
  // Entries past size.height stay null, so a kernel that asks for a row too many finds no canvas
  // behind it.
  uint8_t* rows[kBlockSide] = {};
  for (int r = 0; r < size.height; ++r) rows[r] = &canvas[r * kStride];
  MultiplierTable table;
  // The table has to be built for the very kernel that reads it, because the fast kernels expect
  // the multipliers of their transform folded into the quantiser steps.
  build_idct_table(kernel, quantisers, table);
  kernel(range_limit.data(), &table, coef.data(), rows, kColumn);

  Bytes samples;
  for (int r = 0; r < size.height; ++r) {
    // Each sample is swapped for the fill value as it is read. After the loops the whole canvas
    // must be fill again, so one comparison covers the margins for any block size.
    for (int c = 0; c < size.width; ++c)
      samples.push_back(std::exchange(rows[r][kColumn + c], kUntouched));
  }
  // This is an EXPECT because the ASSERT macros return without a value, which a function that
  // returns samples does not allow.
  EXPECT_EQ(canvas, Bytes(canvas.size(), kUntouched));
  return samples;
}

// For each sample along one side, the places in the block (0 to 8) whose mean it is.
using Axis = std::vector<std::vector<double>>;

// Splits the side of 8 into `count` equal parts and takes the centre of each. Four points lie at
// 1, 3, 5 and 7, eight points at 0.5, 1.5 and so on to 7.5, and a single point at 4.
Axis points(int count) {
  Axis axis;
  for (int i = 0; i < count; ++i) axis.push_back({(i + 0.5) * kBlockSide / count});
  return axis;
}

// These axes describe kernels that shrink by averaging. Each inner list names places of the full
// eight-point row, and the sample is the mean of the wave at those places, not the wave at their
// midpoint.
const Axis kPairs = {{0.5, 1.5}, {2.5, 3.5}, {4.5, 5.5}, {6.5, 7.5}};
const Axis kHalves = {{0.5, 1.5, 2.5, 3.5}, {4.5, 5.5, 6.5, 7.5}};
const Axis kHalfCentres = {{1.5, 2.5}, {5.5, 6.5}};

// One axis of the orthonormal DCT basis, averaged over the places. For frequency 0 it is sqrt(1/8)
// on each axis, so a DC term has the weight 1/8 in the block. Frequency 4 over the places 0.5 and
// 1.5 gives cos(45°) + cos(135°) = 0: averaging that pair cancels the wave.
double weight(const std::vector<double>& places, int frequency) {
  double sum = 0;
  for (double place : places) sum += std::cos(place * frequency * std::numbers::pi / kBlockSide);
  return sum / places.size() * (frequency ? 0.5 : std::sqrt(0.125));
}

// Describes a kernel by its result alone: a sample is the sum of the corner's coefficients, each
// times its weight across and its weight down. The tolerance is in sample steps and takes in the
// rounding to whole samples as well as the kernel's own error.
struct Model {
  const char* name;
  IdctFn kernel;
  Size corner;  // the coefficients that count
  Axis across;
  Axis down;
  double tolerance;

  // The block size follows from the axes, so it cannot disagree with the number of places listed.
  // `across` gives the width and `down` the height.
  Size size() const { return {static_cast<int>(across.size()), static_cast<int>(down.size())}; }
};

std::vector<Model> models() {
  constexpr double kAccurate = 0.8, kFast = 2.5, kRough = 5.5;
  const Axis one = points(1), two = points(2), four = points(4), eight = points(8);
// One use fills two fields, the name for failure messages and the function itself, so the two
// cannot drift apart. A macro is not scoped to the function, hence the #undef at the end.
#define KERNEL(suffix) #suffix, DORVJ_Do##suffix
  return {
      {KERNEL(Idct_islow), {8, 8}, eight, eight, kAccurate},
      {KERNEL(Idct_8x4), {8, 4}, eight, four, kAccurate},
      {KERNEL(Idct_4x8), {4, 8}, four, eight, kAccurate},
      {KERNEL(Idct_4x4), {4, 4}, four, four, kAccurate},
      {KERNEL(Idct_4x2), {4, 2}, four, two, kAccurate},
      {KERNEL(Idct_2x4), {2, 4}, two, four, kAccurate},
      {KERNEL(Idct_2x2), {2, 2}, two, two, kAccurate},
      {KERNEL(Idct_2x1), {2, 1}, two, one, kAccurate},
      {KERNEL(Idct_1x2), {1, 2}, one, two, kAccurate},
      {KERNEL(Idct_1x1), {1, 1}, one, one, kAccurate},
      {KERNEL(Idct_4x4_Prog), {8, 8}, kPairs, kPairs, kAccurate},
      {KERNEL(Idct4x4For4x4), {8, 8}, kPairs, kPairs, kAccurate},
      {KERNEL(Idct_4to1), {8, 8}, kHalves, kHalves, kAccurate},
      {KERNEL(Idct_8to3),
       {3, 4},
       {{0.5, 1.5}, {3.5, 4.5}, {6.5, 7.5}},
       {{0.5}, {4.5}, {6.5}},
       kFast},
      {KERNEL(Idct_2to1), {4, 4}, kPairs, kPairs, kFast},
      {KERNEL(ProgIdct_4to1), {2, 2}, kHalfCentres, kHalfCentres, kFast},
      {KERNEL(Idct_4to1_CBCR), {2, 2}, kHalfCentres, {kHalfCentres[0]}, kFast},
      {KERNEL(Idct_8to1), {1, 1}, one, one, kFast},
      {KERNEL(Idct1x1), {1, 1}, one, one, kFast},
      {KERNEL(Idct), {8, 8}, eight, eight, kFast},
      {KERNEL(IdctDither), {8, 8}, eight, eight, kFast + 135.0 / 32},
      {KERNEL(Idct1By1), {1, 1}, eight, eight, kFast},
      {KERNEL(Idct1By2), {1, 2}, eight, eight, kFast},
      {KERNEL(Idct2By1), {2, 1}, eight, eight, kFast},
      {KERNEL(Idct2By2), {2, 2}, eight, eight, kFast},
      {KERNEL(Idct2By2All), {2, 2}, eight, eight, kFast},
      {KERNEL(Idct3By3), {3, 3}, eight, eight, kFast},
      {KERNEL(Idct4By4), {4, 4}, eight, eight, kFast},
      {KERNEL(Idct5By5), {5, 5}, eight, eight, kFast},
      {KERNEL(Idct6By6), {6, 6}, eight, eight, kFast},
      {KERNEL(Idct7By7), {7, 7}, eight, eight, kFast},
      {KERNEL(Idct8By8), {8, 8}, eight, eight, kRough},
      {KERNEL(Idct1x1For4x4), {1, 1}, four, four, kFast},
      {KERNEL(Idct1x2For4x4), {1, 2}, four, four, kFast},
      {KERNEL(Idct2x1For4x4), {2, 1}, four, four, kFast},
      {KERNEL(Idct2x2For4x4), {2, 2}, four, four, kRough},
      {KERNEL(Idct2x2AllFor4x4), {2, 2}, four, four, kRough},
      // Leaves the fast table's factor of 1.31 on frequency 2.
      {KERNEL(Idct3x3For4x4), {3, 3}, four, four, 13},
  };
#undef KERNEL
}

// One frequency at a time, so that a wrong constant or a coefficient read by mistake stands out.
TEST(Idct, EveryKernelDrawsTheCosinesOfItsCornerAndNoOthers) {
  QuantTable quantisers;
  // Both the next coefficient in a row and the one a row below (k + 8) have another remainder by
  // 7. A kernel that takes its quantiser from a neighbouring place is therefore off in scale.
  for (int k = 0; k < kBlockSize; ++k) quantisers[k] = 30 + k % 7;
  for (const Model& model : models()) {
    for (int k = 0; k < kBlockSize; ++k) {
      Coefficients coef{};
      // A DC term stays on under every wave, which shows whether the kernel adds the two properly.
      // For k = 0 the next line overwrites it with -4, and the block must be flat at 128 - 4 * 30
      // / 8 = 113.
      coef[0] = -3;
      // The size is chosen so that nothing is clamped. The largest step is 36 and the largest
      // weight below 0.25, so a wave moves samples by less than 4 * 36 / 4 = 36 around a level of
      // 116.75.
      coef[k] = k % 3 ? 4 : -4;
      const int u = k % kBlockSide, v = k / kBlockSide;
      // For a coefficient outside the corner the wave is multiplied by 0 below, so the kernel must
      // draw the flat DC level as if the coefficient were not there. k = 0 is left out because the
      // DC term is already counted.
      const bool counts = k > 0 && u < model.corner.width && v < model.corner.height;
      const Bytes samples = run(model.kernel, model.size(), coef, quantisers);
      for (size_t i = 0; i < samples.size(); ++i) {
        // Samples come row after row, so the remainder by the width is the column and the quotient
        // the row.
        const double wave = weight(model.across[i % model.across.size()], u) *
                            weight(model.down[i / model.across.size()], v);
        const double want =
            128 + coef[0] * quantisers[0] / 8.0 + counts * coef[k] * quantisers[k] * wave;
        ASSERT_NEAR(samples[i], want, model.tolerance)
            << model.name << ", frequency " << k << ", sample " << i;
      }
    }
  }
}

TEST(Idct, DitherSpreadsAFlatBlockAndMovesOn) {
  // All coefficients and quantisers are zero, so any difference between samples comes from the
  // dither alone.
  const Bytes first = run(DORVJ_DoIdctDither, {8, 8}, {}, {});
  EXPECT_GE(std::set(first.begin(), first.end()).size(), 8u);
  // The same input has to give another picture the second time: the dither pattern moves on from
  // call to call, so a result of this kernel depends on the calls before it.
  EXPECT_NE(run(DORVJ_DoIdctDither, {8, 8}, {}, {}), first);
}

// The reference computes in 64 bits and cuts to 32 wherever it shifts right.
int64_t shifted(int64_t value, int bits) { return static_cast<int32_t>(value) >> bits; }

using Line = std::array<int64_t, kBlockSide>;

// The accurate eight-point transform of Loeffler, Ligtenberg and Moschytz, its constants in 13
// fraction bits, before any descaling.
Line loeffler(const Line& x) {
  // A product shared by both outputs makes the rotation of x[2] and x[6] cost three
  // multiplications instead of four. In even_a, x[2] ends up with 4433 + 6270 = 10703, which is
  // 1.307 in 13 fraction bits.
  const int64_t rotated = (x[2] + x[6]) * 4433;
  const int64_t even_a = rotated + x[2] * 6270, even_b = rotated - x[6] * 15137;
  // These terms have no multiplier, so they are shifted up by 13 to stand on the same scale as the
  // products they are added to.
  const int64_t sum = (x[0] + x[4]) << 13, difference = (x[0] - x[4]) << 13;
  const int64_t e0 = sum + even_a, e3 = sum - even_a, e1 = difference + even_b,
                e2 = difference - even_b;
  // The odd inputs, from the highest frequency down, through four butterflies and a rotation.
  const int64_t z1 = x[7] + x[1], z2 = x[5] + x[3], z3 = x[7] + x[3], z4 = x[5] + x[1];
  // Again a shared product: z5 goes into both w3 and w4, which saves a multiplication in the
  // rotation of z3 and z4.
  const int64_t z5 = (z3 + z4) * 9633;
  const int64_t w1 = z1 * -7373, w2 = z2 * -20995, w3 = z3 * -16069 + z5, w4 = z4 * -3196 + z5;
  const int64_t o0 = x[7] * 2446 + w1 + w3, o1 = x[5] * 16819 + w2 + w4;
  const int64_t o2 = x[3] * 25172 + w2 + w3, o3 = x[1] * 12299 + w1 + w4;
  // Outputs i and 7 - i share their even part and differ in the sign of the odd part, because the
  // odd frequencies change sign about the middle of the row.
  return {e0 + o3, e1 + o2, e2 + o1, e3 + o0, e3 - o0, e2 - o1, e1 - o2, e0 - o3};
}

// One dimension of the reduced kernels. One or two points need no multiplier and keep the scale of
// the input; four and eight points come out scaled up by 13 - drop bits. The caller has to allow
// for that in its final shift.
Line reference_pass(int points, const Line& x, int drop) {
  if (points == 1) return x;
  if (points == 2) return {x[0] + x[1], x[0] - x[1]};
  if (points == kBlockSide) {
    Line out = loeffler(x);
    if (drop) {
      for (int64_t& value : out) value = shifted(value + (1 << drop) / 2, drop);
    }
    return out;
  }
  // Half of the last place is added once, in the product that both odd outputs share, and so
  // rounds both. With drop = 11 it is 1024; with drop = 0 the division gives 0 and nothing is
  // added.
  const int64_t z = (x[1] + x[3]) * 4433 + (1 << drop) / 2;
  const int64_t a = shifted(z + x[1] * 6270, drop), b = shifted(z - x[3] * 15137, drop);
  // The even part is shifted up by just the bits that remain after the drop, so it is exact and
  // needs no rounding.
  const int64_t sum = (x[0] + x[2]) << (13 - drop), difference = (x[0] - x[2]) << (13 - drop);
  return {sum + a, difference + b, difference - b, sum - a};
}

// How a size spreads its scaling over the two passes. For 8x4 the columns keep 13 - 11 = 2
// fraction bits, the rows add 13, and the final division by 8 takes 3, which makes the shift of
// 18. The bias of 16 in the row's first input grows to 16 << 13 = 2^17, half of 2^18.
struct Formula {
  Size size;
  int column_drop;
  int dc_bias;
  int shift;
};

Bytes by_formula(const Formula& f, const Coefficients& coef, const QuantTable& quantisers,
                 const RangeLimitTable& range_limit) {
  Line rows[kBlockSide] = {};
  for (int u = 0; u < f.size.width; ++u) {
    Line column{};
    // Only the kernel's own corner is read, but the step from row to row is 8 for every size,
    // since the coefficients always come as a full 8x8 block.
    for (int v = 0; v < f.size.height; ++v) column[v] = coef[8 * v + u] * quantisers[8 * v + u];
    column = reference_pass(f.size.height, column, f.column_drop);
    // A shift by 0 still cuts to 32 bits. Without it large inputs would carry extra high bits into
    // the row pass, and blocks that overflow would no longer match.
    for (int r = 0; r < f.size.height; ++r) rows[r][u] = shifted(column[r], 0);
  }
  Bytes samples;
  for (int r = 0; r < f.size.height; ++r) {
    // The first input reaches all outputs of the row with the weight 1, so one addition here
    // rounds every sample. For 8x4 and a dequantised DC of 90: 90 << 2 is 360, plus 16 is 376, and
    // (376 << 13) >> 18 is 11, which is 11.25 rounded.
    rows[r][0] += f.dc_bias;
    const Line out = reference_pass(f.size.width, rows[r], 0);
    for (int c = 0; c < f.size.width; ++c)
      samples.push_back(range_limit[shifted(out[c], f.shift) & 1023]);
  }
  return samples;
}

// Amplitudes run from those of a photograph to those that wrap the table and then 32 bits.
template <class Check>
void for_random_blocks(Check check) {
  Random random;
  for (int trial = 0; trial < 600; ++trial) {
    // The bound runs through 1, 3, 7 and so on up to 32767, the whole range of int16_t. As 15 has
    // no common factor with the 4 below, each amplitude meets both small and large quantisers.
    const int most = (2 << trial % 15) - 1;
    Coefficients coef;
    QuantTable quantisers;
    for (int16_t& value : coef) value = random.between(-most - 1, most);
    // Three trials in four use steps from 1 to 8; the fourth goes up to 32767, where the products
    // with large coefficients get near 2^30.
    for (uint16_t& step : quantisers) step = random.between(1, trial % 4 ? 8 : INT16_MAX);
    check(coef, quantisers);
    // Stops after the first bad block. The checks are EXPECTs inside a callback and do not end the
    // loop by themselves.
    ASSERT_FALSE(::testing::Test::HasFailure()) << "trial " << trial;
  }
}

TEST(Idct, ReducedKernelsFollowTheirFormulasOnAnyBlock) {
  // For sizes without a multiplier in either pass the shift is just the 3 bits of the division by
  // 8, with 4 as its half. 2x4 multiplies in the columns only, so its rounding of 2^15 goes in at
  // full scale.
  constexpr Formula kFormulas[] = {
      {{8, 4}, 11, 16, 18}, {{4, 8}, 11, 16, 18},   {{4, 4}, 11, 16, 18},
      {{4, 2}, 0, 4, 16},   {{2, 4}, 0, 32768, 16}, {{2, 2}, 0, 4, 3},
      {{2, 1}, 0, 4, 3},    {{1, 2}, 0, 4, 3},      {{1, 1}, 0, 4, 3}};
  for_random_blocks([&](const Coefficients& coef, const QuantTable& quantisers) {
    for (const Formula& formula : kFormulas) {
      for (const RangeLimitTable* limit : {&kRangeLimit, &kMutedChromaRangeLimit}) {
        EXPECT_EQ(run(idct_for_size(formula.size), formula.size, coef, quantisers, *limit),
                  by_formula(formula, coef, quantisers, *limit))
            << formula.size.width << 'x' << formula.size.height;
      }
    }
  });
}

// The fast kernels drop 10 fraction bits when they dequantise, take products with 8-bit weights
// down to whole numbers, and sample 5 bits down, all without rounding.
int64_t times(int64_t value, int weight) { return shifted(value * weight, 8); }
// Rounds down, also below zero: the mean of -1 and 0 is -1.
int64_t mean(int64_t a, int64_t b) { return shifted(a + b, 1); }

// The fast eight-point transform of Arai, Agui and Nakajima, its multipliers folded into the table.
Line arai(const Line& x) {
  // Here each product is cut to a whole number at once, so the grouping of terms is part of the
  // result. An equal formula in another order can differ in the last place: times(1, 362) is 1,
  // but times(-1, 362) is -2.
  const int64_t sum = x[0] + x[4], difference = x[0] - x[4], mid = x[2] + x[6];
  const int64_t twisted = times(x[2] - x[6], 362) - mid;
  const int64_t e0 = sum + mid, e3 = sum - mid, e1 = difference + twisted,
                e2 = difference - twisted;
  const int64_t z13 = x[5] + x[3], z10 = x[5] - x[3], z11 = x[1] + x[7], z12 = x[1] - x[7];
  const int64_t o7 = z11 + z13;
  const int64_t z5 = times(z10 + z12, 473);
  // The odd outputs form a chain: o6 needs o7, o5 needs o6 and o4 needs o5, so the steps cannot be
  // reordered.
  const int64_t o6 = times(z10, -669) + z5 - o7;
  const int64_t o5 = times(z11 - z13, 362) - o6;
  const int64_t o4 = times(z12, 277) - z5 + o5;
  return {e0 + o7, e1 + o6, e2 + o5, e3 - o4, e3 + o4, e2 - o5, e1 - o6, e0 - o7};
}

Line arai_pair_means(const Line& x) {
  // All eight points are computed and then averaged, with a cut per pair. As both passes use this,
  // a sample of the block is cut twice. The last four entries of the result stay zero.
  const Line y = arai(x);
  return {mean(y[0], y[1]), mean(y[2], y[3]), mean(y[4], y[5]), mean(y[6], y[7])};
}

Line arai_three(const Line& x) {
  const Line y = arai(x);
  return {y[0], y[4], y[6]};
}

// From the first two frequencies only, by these weights in 8 fraction bits.
Line ramp(const Line& x) {
  // The weights are the cosines at the eight points divided by the first one, since that factor is
  // already in the table. For the second point 0.8315 / 0.9808 * 256 = 217.
  constexpr int kWeights[kBlockSide] = {256, 217, 145, 51, -51, -145, -217, -256};
  Line out;
  for (int i = 0; i < kBlockSide; ++i) out[i] = x[0] + times(x[1], kWeights[i]);
  return out;
}

// The middles of the two halves.
Line ramp_centres(const Line& x) {
  const Line y = ramp(x);
  // With x[0] = 0 and x[1] = 256 the ramp passes 217 and 145 in its first half and the negatives
  // of these in its second, so the two results are 181 and -181.
  return {mean(y[1], y[2]), mean(y[5], y[6])};
}

// Four points from the first three frequencies, by the weights 1 and 106/256.
Line four(const Line& x) {
  // 106/256 is cos(67.5°) / cos(22.5°), the height of the first wave at place 3 relative to place
  // 1. x[3] is not read at all.
  const int64_t odd = times(x[1], 106);
  return {x[0] + x[2] + x[1], x[0] - x[2] + odd, x[0] - x[2] - odd, x[0] + x[2] - x[1]};
}

using Sampler = Bytes (*)(const Line& row, int width, const RangeLimitTable& range);

// The shift keeps the sign, so a small negative value such as -1 stays -1, and the mask then folds
// it to the upper end of the table, where the negative results are found.
uint8_t fast_sample(int64_t value, const RangeLimitTable& range) {
  return range[shifted(value, 5) & kRangeMask];
}

Bytes each_point(const Line& row, int width, const RangeLimitTable& range) {
  Bytes samples;
  for (int c = 0; c < width; ++c) samples.push_back(fast_sample(row[c], range));
  return samples;
}

// Three of eight points: the outer samples are means of two limited samples, the middle one is
// the mean of two points before it is limited.
Bytes three_of_eight(const Line& row, int, const RangeLimitTable& range) {
  const auto pair = [&](int a, int b) {
    // Limiting first matters near the ends of the range. Two points that would be 300 and 200
    // become 255 and 200, with the mean 227, while the mean of the unlimited values would be 250.
    return static_cast<uint8_t>((fast_sample(row[a], range) + fast_sample(row[b], range)) / 2);
  };
  return {pair(0, 1), fast_sample(mean(row[3], row[4]), range), pair(6, 7)};
}

struct FastModel {
  const char* name;
  IdctFn kernel;
  Size corner;   // the coefficients that count, across and down
  Size samples;  // across and down
  Line (*down)(const Line&);
  Line (*across)(const Line&);
  Sampler sample = each_point;
};

Bytes by_fast_model(const FastModel& m, const Coefficients& coef, const MultiplierTable& table,
                    const RangeLimitTable& range) {
  Line rows[kBlockSide] = {};
  for (int u = 0; u < m.corner.width; ++u) {
    Line column{};
    for (int v = 0; v < m.corner.height; ++v) {
      // The product is cut here, before the transform, so small coefficients lose their fraction.
      // The entries are taken from the built table as they are; whether they are right is a matter
      // for the test against the cosines.
      column[v] = shifted(int64_t{coef[8 * v + u]} * table.wide[8 * v + u], 10);
    }
    column = m.down(column);
    // Columns outside the corner stay zero in `rows`, which is how the coefficients that a kernel
    // ignores drop out of the row pass.
    for (int r = 0; r < m.samples.height; ++r) rows[r][u] = shifted(column[r], 0);
  }
  Bytes samples;
  for (int r = 0; r < m.samples.height; ++r) {
    const Bytes row = m.sample(m.across(rows[r]), m.samples.width, range);
    samples.insert(samples.end(), row.begin(), row.end());
  }
  return samples;
}

// The dithered kernel and DORVJ_DoIdct8By8, which is libjpeg-turbo's, are left out.
TEST(Idct, FastKernelsFollowTheirFormulasOnAnyBlock) {
#define KERNEL(suffix) #suffix, DORVJ_Do##suffix
  const Size eight{8, 8}, four_by_four{4, 4};
  const FastModel models[] = {
      {KERNEL(Idct), eight, eight, arai, arai},
      {KERNEL(Idct3By3), {3, 3}, eight, arai, arai},
      {KERNEL(Idct4By4), {4, 4}, eight, arai, arai},
      {KERNEL(Idct5By5), {5, 5}, eight, arai, arai},
      {KERNEL(Idct6By6), {6, 6}, eight, arai, arai},
      {KERNEL(Idct7By7), {7, 7}, eight, arai, arai},
      {KERNEL(Idct1By1), {1, 1}, eight, ramp, ramp},
      {KERNEL(Idct1By2), {1, 2}, eight, ramp, ramp},
      {KERNEL(Idct2By1), {2, 1}, eight, ramp, ramp},
      {KERNEL(Idct2By2), {2, 2}, eight, ramp, ramp},
      {KERNEL(Idct2By2All), {2, 2}, eight, ramp, ramp},
      {KERNEL(Idct_8to3), {3, 4}, {3, 3}, arai_three, arai, three_of_eight},
      {KERNEL(Idct_2to1), four_by_four, four_by_four, arai_pair_means, arai_pair_means},
      {KERNEL(ProgIdct_4to1), {2, 2}, {2, 2}, ramp_centres, ramp_centres},
      {KERNEL(Idct_4to1_CBCR), {2, 2}, {2, 1}, ramp_centres, ramp_centres},
      {KERNEL(Idct_8to1), {1, 1}, {1, 1}, ramp, ramp},
      {KERNEL(Idct1x1), {1, 1}, {1, 1}, ramp, ramp},
      {KERNEL(Idct1x1For4x4), {1, 1}, four_by_four, four, four},
      {KERNEL(Idct1x2For4x4), {1, 2}, four_by_four, four, four},
      {KERNEL(Idct2x1For4x4), {2, 1}, four_by_four, four, four},
      {KERNEL(Idct2x2For4x4), {2, 2}, four_by_four, four, four},
      {KERNEL(Idct2x2AllFor4x4), {2, 2}, four_by_four, four, four},
      {KERNEL(Idct3x3For4x4), {3, 3}, four_by_four, four, four},
  };
#undef KERNEL
  for_random_blocks([&](const Coefficients& coef, const QuantTable& quantisers) {
    for (const FastModel& model : models) {
      MultiplierTable table;
      // This table is for the model only; run() builds its own from the same quantisers and the
      // same kernel.
      build_idct_table(model.kernel, quantisers, table);
      for (const RangeLimitTable* limit : {&kRangeLimit, &kMutedChromaRangeLimit}) {
        EXPECT_EQ(run(model.kernel, model.samples, coef, quantisers, *limit),
                  by_fast_model(model, coef, table, *limit))
            << model.name;
      }
    }
  });
}

// DC terms from those of photographs to those that wrap 32 bits, densest where samples change.
std::vector<int> dc_terms() {
  std::vector<int> terms;
  // The step is 1 while |dc| is below 64 and grows to 513 at -32768. The counter is an int, so it
  // can pass INT16_MAX and end the loop.
  for (int dc = INT16_MIN; dc <= INT16_MAX; dc += 1 + std::abs(dc) / 64) terms.push_back(dc);
  return terms;
}

// A block of only a DC term is flat: an eighth of the dequantised term, rounded, through the table.
TEST(Idct, ReducedKernelsFillABlockOfOnlyDcWithItsEighth) {
  for (const Size size : {Size{8, 4}, Size{4, 8}, Size{4, 4}, Size{4, 2}, Size{2, 4}}) {
    for (const RangeLimitTable* limit : {&kRangeLimit, &kMutedChromaRangeLimit}) {
      for (const int step : {1, 3, 8, 255, 4097, INT16_MAX}) {
        QuantTable quantisers;
        quantisers.fill(step);
        for (const int dc : dc_terms()) {
          Coefficients coef{};
          coef[0] = static_cast<int16_t>(dc);
          // The largest product, 32768 * 32767, is still below 2^31, so the multiplication does
          // not overflow an int.
          const uint32_t dequantised = static_cast<uint32_t>(dc * step);
          // The unsigned shift fills with zeros where a signed one would copy the sign, but the
          // mask drops those bits. DC -3 with step 3 gives -9 + 4 = -5, shifted to -1, and the
          // ordinary table holds 127 there.
          const uint8_t sample = (*limit)[(dequantised + 4) >> 3 & kRangeMask];
          ASSERT_EQ(run(idct_for_size(size), size, coef, quantisers, *limit),
                    Bytes(size.width * size.height, sample))
              << size.width << 'x' << size.height << ", step " << step << ", DC " << dc;
        }
      }
    }
  }
}

// Where only the first two frequencies count, each row or column is d0 plus d1 times a weight,
// taken as a product shifted right, and opposite places have opposite weights. So negating d1
// mirrors the block exactly. Multiples of 1024 dequantise without rounding.
TEST(Idct, NegatingTheSecondFrequencyMirrorsTheRamps) {
  constexpr int kStep = 1024;
  const struct {
    IdctFn kernel;
    int second;  // the place of d1
    bool across;
  } cases[] = {{DORVJ_DoIdct1By2, kBlockSide, false}, {DORVJ_DoIdct2By1, 1, true}};
  Random random;
  for (int trial = 0; trial < 200; ++trial) {
    QuantTable quantisers;
    for (uint16_t& step : quantisers) step = random.between(1, 2);
    for (const auto& [kernel, second, across] : cases) {
      Coefficients coef{};
      // At most 8 * 1024 = 8192 in size, so both the value and its negative fit int16_t.
      coef[0] = static_cast<int16_t>(random.between(-8, 8) * kStep);
      coef[second] = static_cast<int16_t>(random.between(-8, 8) * kStep);
      Coefficients negated = coef;
      negated[second] = static_cast<int16_t>(-coef[second]);
      const Size size{kBlockSide, kBlockSide};
      const Bytes ours = run(kernel, size, coef, quantisers);
      const Bytes mirror = run(kernel, size, negated, quantisers);
      for (int r = 0; r < kBlockSide; ++r) {
        for (int c = 0; c < kBlockSide; ++c) {
          // For row 2, column 1, the opposite place is row 2, column 6, index 22, when the ramp
          // runs across, and row 5, column 1, index 41, when it runs down.
          const int opposite =
              across ? r * kBlockSide + kBlockSide - 1 - c : (kBlockSide - 1 - r) * kBlockSide + c;
          ASSERT_EQ(ours[r * kBlockSide + c], mirror[opposite])
              << "trial " << trial << ", " << r << ", " << c;
        }
      }
    }
  }
}

// Given the ordinary table, the vector kernels compute its entries instead of reading them.
TEST(Idct, ComputedRangeLimitEqualsTheTable) {
  // The copy has the same entries at another address. That is enough for a kernel not to take it
  // for the ordinary table, so it has to read the entries.
  const RangeLimitTable copy = kRangeLimit;
  for_random_blocks([&](const Coefficients& coef, const QuantTable& quantisers) {
    for (Size size : {Size{8, 4}, Size{4, 8}, Size{4, 4}, Size{3, 3}}) {
      EXPECT_EQ(run(idct_for_size(size), size, coef, quantisers),
                run(idct_for_size(size), size, coef, quantisers, copy));
    }
  });
}

TEST(Idct, RangeLimitsClampAndWrap) {
  // `result` is a sample before the level shift of 128. The ordinary table clamps: 127 gives 255,
  // and so does 511, but 512 is taken as -512 and gives 0. The muted one keeps the listed results
  // between 23 and 233, and gives the neutral 128 for -129 and for 512.
  const struct {
    int result, ordinary, muted;
  } cases[] = {{0, 128, 128},   {-1, 127, 128},  {17, 145, 143},  {112, 240, 233},
               {127, 255, 233}, {511, 255, 233}, {512, 0, 128},   {-129, 0, 128},
               {-128, 0, 23},   {-112, 16, 23},  {1024, 128, 128}};
  for (const auto& c : cases) {
    EXPECT_EQ(kRangeLimit[c.result & kRangeMask], c.ordinary) << c.result;
    EXPECT_EQ(kMutedChromaRangeLimit[c.result & kRangeMask], c.muted) << c.result;
  }
}

}  // namespace
}  // namespace xjpeg::testing
