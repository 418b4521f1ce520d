// The encoder's vector kernels against their portable twins, and the twins against references.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

#include "encoder/tables/quantization.h"
#include "encoder/transform.h"
#include "kernels/encode/coefficient_mask.h"
#include "kernels/encode/kernel_set.h"
#include "kernels/encode/row_loops.h"
#include "kernels/twins.h"
#include "support/guarded_buffer.h"
#include "support/picture.h"

// libjpeg-turbo's plain C transforms.
extern "C" void jpeg_fdct_islow(int16_t* block);
extern "C" void jpeg_fdct_ifast(int16_t* block);

namespace xjpeg::testing {
namespace {

using namespace enc;

// The alignment is the width of an AVX2 register, for kernels that load and store whole aligned
// vectors. At 64 values of two bytes a block takes 128 bytes, a multiple of 32, so blocks in a
// vector or an array lie back to back with no padding, and data() of the first one serves as a run
// of blocks.
struct alignas(32) Block : std::array<int16_t, kBlockSize> {};

// The kernel `member` of each vector set beside the portable one.
template <class Fn>
std::vector<Twin<Fn>> set_twins(Fn* EncodeKernels::*member) {
  // A build with neither kernel macro lists no pair, which leaves this unused.
  [[maybe_unused]] Fn* const twin = kPortableEncodeKernels.*member;
  return twins<Fn>({
#if defined(XJPEG_KERNELS_X86)
    {"SSE2", kSse2EncodeKernels.*member, twin},
        {"AVX2", kAvx2EncodeKernels.*member, twin, has_avx2()},
#elif defined(XJPEG_KERNELS_NEON)
    {"NEON", kNeonEncodeKernels.*member, twin},
#endif
  });
}

// Noise, and for each coefficient the two blocks that drive it furthest: an odd number in all.
std::vector<Block> sample_blocks() {
  // That is 629 blocks: 64 for one sign of each coefficient, 64 for the other, then 501 of noise.
  // An odd count leaves a last block over for a kernel that takes them in pairs. Tests call this
  // function again for a fresh copy of their input, so a default Random must repeat its sequence.
  std::vector<Block> blocks(2 * kBlockSize + 501);
  Random random;
  for (size_t n = 0; n < blocks.size(); ++n) {
    const auto wave = [](int frequency, int at) {
      return std::cos((2 * at + 1) * frequency * std::numbers::pi / 16);
    };
    for (int i = 0; i < kBlockSize; ++i) {
      // The sign of the cosine product for horizontal frequency n % 8 and vertical frequency n / 8
      // % 8 picks the extreme sample, so that all products add up in one direction. Block 0 is
      // thus 127 throughout and block 64, its opposite, is -128 throughout.
      const bool high = (wave(n % 8, i % 8) * wave(n / 8 % 8, i / 8) > 0) == (n < kBlockSize);
      blocks[n][i] = n < 2 * kBlockSize ? (high ? 127 : -128) : random.between(-128, 127);
    }
  }
  return blocks;
}

TEST(EncodeKernels, ExportedTransformsEqualTheReference) {
  for (const Block& samples : sample_blocks()) {
    for (const auto& [ours, reference] :
         {std::pair{&xjpeg_fdct_islow, &jpeg_fdct_islow}, {&xjpeg_fdct_ifast, &jpeg_fdct_ifast}}) {
      // Both transforms overwrite their input, so each needs a copy of its own.
      Block actual = samples, expected = samples;
      ours(actual.data());
      reference(expected.data());
      ASSERT_EQ(actual, expected);
    }
  }
}

// Compares the encoder's own transform with the exact one, coefficient by coefficient. A
// difference may only be one too low, and only in rows 0 and 4, which are the indices 0 to 7 and
// 32 to 39, where i / 8 % 4 is 0.
TEST(EncodeKernels, TheEncodersTransformTruncatesRowsZeroAndFourOnly) {
  int truncated = 0;
  for (Block actual : sample_blocks()) {
    Block rounded = actual;
    kPortableEncodeKernels.forward_dct(actual.data(), 1);
    jpeg_fdct_islow(rounded.data());
    for (int i = 0; i < kBlockSize; ++i) {
      const int loss = rounded[i] - actual[i];
      ASSERT_TRUE(loss == 0 || (loss == 1 && i / 8 % 4 == 0)) << i;
      truncated += loss;
    }
  }
  // The lower bound keeps the test from passing when nothing is truncated at all. At about 6
  // losses a block, the 501 noise blocks alone should give some 3000.
  EXPECT_GT(truncated, 2000);  // half of the 12 such coefficients that have a fraction
}

TEST(EncodeKernels, ForwardDctsAgree) {
  const auto pairs = set_twins(&EncodeKernels::forward_dct);
  XJPEG_SKIP_WITHOUT_TWINS(pairs);
  std::vector<Block> expected = sample_blocks();
  // One call takes the whole run in place, so this also covers how a kernel steps from block to
  // block and how it ends an odd run.
  kPortableEncodeKernels.forward_dct(expected[0].data(), expected.size());
  for (const auto& pair : pairs) {
    std::vector<Block> actual = sample_blocks();
    pair.vector(actual[0].data(), actual.size());
    // Compared as a plain truth value, so a failure names the kernel without printing hundreds of
    // blocks.
    EXPECT_TRUE(actual == expected) << pair.name;
  }
}

// libjpeg-turbo's quantiser, which ours must match.
#if defined(__x86_64__)
extern "C" EncodeKernels::Quantize jsimd_quantize_sse2;
constexpr auto* kReferenceQuantizer = jsimd_quantize_sse2;
#elif defined(__ARM_NEON)
extern "C" EncodeKernels::Quantize jsimd_quantize_neon;
constexpr auto* kReferenceQuantizer = jsimd_quantize_neon;
#else
// With no reference for the processor, our own quantize stands in. The transforms are then
// compared with our own steps alone.
constexpr auto* kReferenceQuantizer = quantize;
#endif

// What a set's transform does, in our steps but for libjpeg-turbo's quantiser.
void transform_then_quantize(const uint8_t* const* rows, uint32_t column, const uint16_t* divisors,
                             int16_t* blocks, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    // Block i starts 8 samples further right in the same eight rows, and its coefficients go 64
    // values further on in the output.
    kPortableEncodeKernels.level_shift(rows, column + kBlockSide * i, blocks + kBlockSize * i);
  }
  kPortableEncodeKernels.forward_dct(blocks, count);
  for (uint32_t i = 0; i < count; ++i) {
    // Source and destination are the same block, so the quantiser has to read each coefficient
    // before it overwrites it.
    kReferenceQuantizer(blocks + kBlockSize * i, divisors, blocks + kBlockSize * i);
  }
}

// Divisor tables of the finest and the coarsest steps, and of random ones.
std::vector<std::array<uint16_t, kDivisorTableSize>> divisor_tables() {
  Random random;
  std::vector<std::array<uint16_t, kDivisorTableSize>> tables(3);
  for (int i = 0; i < kBlockSize; ++i) {
    const int steps[] = {1, 255, random.between(1, 255)};
    // The transform leaves its coefficients 8 times too large, so the divisor is 8 times the
    // quantisation step and one division removes both. The tables thus hold divisors of 8, of
    // 2040, and of a random multiple of 8 that changes with each coefficient. Each call fills the
    // entries that belong to coefficient i, starting from table + i.
    for (int t = 0; t < 3; ++t) compute_reciprocal(8 * steps[t], tables[t].data() + i);
  }
  return tables;
}

TEST(EncodeKernels, TransformsQuantiseAsLibjpegTurboDoesAndStayInsideTheirRows) {
  // The twin here is the stepwise version above, not the portable kernel, so the portable
  // transform is itself under test and the list is never empty. That is why no skip is needed.
  const auto pairs = twins<EncodeKernels::Transform>({
    {"portable", kPortableEncodeKernels.transform, transform_then_quantize},
#if defined(XJPEG_KERNELS_X86)
        {"SSE2", kSse2EncodeKernels.transform, transform_then_quantize},
        {"AVX2", kAvx2EncodeKernels.transform, transform_then_quantize, has_avx2()},
#elif defined(XJPEG_KERNELS_NEON)
        {"NEON", kNeonEncodeKernels.transform, transform_then_quantize},
#endif
  });
  // Five blocks side by side, an odd number, at an odd column, ending where their buffer does.
  constexpr uint32_t kCount = 5, kColumn = 3, kStride = kColumn + kBlockSide * kCount;
  const std::vector<Block> blocks = sample_blocks();
  const auto tables = divisor_tables();
  // Takes whole groups of five: 125 of them use 625 of the 629 blocks, and the last four, which
  // are noise, are left out.
  for (size_t first = 0; first + kCount <= blocks.size(); first += kCount) {
    Bytes samples(kBlockSide * kStride);
    for (uint32_t n = 0; n < kCount; ++n) {
      for (int i = 0; i < kBlockSize; ++i) {
        // Adding 128 undoes the level shift, taking -128 to 0 and 127 to 255. Rows are 43 bytes
        // long, so sample 9 of block 1, in row 1 and column 1 of that block, lands at 43 + 3 + 8 +
        // 1 = 55.
        samples[i / 8 * kStride + kColumn + kBlockSide * n + i % 8] = blocks[first + n][i] + 128;
      }
    }
    const GuardedBuffer guarded(samples);
    const uint8_t* rows[kBlockSide];
    for (int y = 0; y < kBlockSide; ++y) rows[y] = guarded.data() + y * kStride;
    for (const auto& divisors : tables) {
      // The five blocks are contiguous, so a pointer to the first one reaches them all.
      std::array<Block, kCount> expected, actual;
      transform_then_quantize(rows, kColumn, divisors.data(), expected[0].data(), kCount);
      for (const auto& pair : pairs) {
        pair.vector(rows, kColumn, divisors.data(), actual[0].data(), kCount);
        ASSERT_EQ(actual, expected) << pair.name << ' ' << first;
      }
    }
  }
}

TEST(EncodeKernels, LevelShiftsAgree) {
  const GuardedBuffer samples(make_noise(8 * 32));
  const uint8_t* rows[8];
  for (int y = 0; y < 8; ++y) rows[y] = samples.data() + 32 * y;
  Block expected, actual;
  // Column 24 is the last block of a 32-byte row, and the last row ends where the buffer does. A
  // kernel that loads more than 8 bytes from there reads beyond the samples.
  convsamp(rows, 24, expected.data());
  // Pins convsamp itself before it serves as the reference: the last value comes from row 7,
  // column 31, which is byte 7 * 32 + 31 = 255.
  EXPECT_EQ(expected[63], samples[255] - 128);
  kPortableEncodeKernels.level_shift(rows, 24, actual.data());
  EXPECT_EQ(actual, expected);
  for (const auto& pair : set_twins(&EncodeKernels::level_shift)) {
    pair.vector(rows, 24, actual.data());
    EXPECT_EQ(actual, expected) << pair.name;
  }
}

TEST(EncodeKernels, QuantisersRoundHalvesAwayFromZeroInPlace) {
  alignas(32) uint16_t divisors[kDivisorTableSize];
  Random random;
  // Covers the divisor of each quantisation step from 1 to 255, times 8 as in divisor_tables.
  for (int divisor = 8; divisor <= 8 * 255; divisor += 8) {
    Block values, expected, actual;
    for (int i = 0; i < kBlockSize; ++i) {
      ASSERT_TRUE(compute_reciprocal(divisor, divisors + i));
      // On both sides of a rounding step, where an inexact reciprocal shows.
      const int step = random.between(0, 8192 / divisor) * divisor + divisor / 2;
      // Even i sit exactly on a half and odd i one below it, while bit 1 of i sets the sign. With
      // divisor 16 and a multiple of 3, step is 56, and the four values 56, 55, -56 and -55 must
      // give 4, 3, -4 and -3. The largest magnitude is below 8192 + 1020, so it fits 16 bits.
      values[i] = (step - i % 2) * (i & 2 ? -1 : 1);
      // std::lround rounds halves away from zero whatever the rounding mode, which is the rule the
      // kernels must keep.
      expected[i] = std::lround(static_cast<double>(values[i]) / divisor);
    }
    quantize(actual.data(), divisors, values.data());
    ASSERT_EQ(actual, expected) << divisor;
    for (EncodeKernels::Quantize* kernel :
         {kPortableEncodeKernels.quantize, encode_kernels().quantize}) {
      // The kernel works in place, so the values are restored before each run.
      actual = values;
      kernel(actual.data(), divisors, actual.data());
      ASSERT_EQ(actual, expected) << divisor;
    }
    for (const auto& pair : set_twins(&EncodeKernels::quantize)) {
      actual = values;
      pair.vector(actual.data(), divisors, actual.data());
      ASSERT_EQ(actual, expected) << pair.name << ' ' << divisor;
    }
  }
}

TEST(EncodeKernels, ColourConvertersAgreeAndStayInsideTheirRows) {
  const auto rgbx = set_twins(&EncodeKernels::rgbx_to_ycc);
  XJPEG_SKIP_WITHOUT_TWINS(rgbx);
  // Widths up to 70 give rows shorter than one 32-byte vector, then one and two full vectors with
  // remainders.
  for (uint32_t width = 1; width <= 70; ++width) {
    const GuardedBuffer pixels(make_noise(4 * width, width));
    const auto convert = [&](EncodeKernels::RgbToYcc* kernel) {
      // The outputs are rounded up to a multiple of 32, so 33 pixels get 64 bytes: a converter may
      // fill its last vector beyond the width. The input gets no such room and ends with its last
      // pixel.
      const size_t padded = (width + 31) / 32 * 32;
      const GuardedBuffer y(padded), cb(padded), cr(padded);
      // One array serves as both kinds of row list: entries 0 to 2 are the output rows, each seen
      // through planes as a plane of one row, and entry 3 is the input row. The call then converts
      // one row into output row 0.
      uint8_t* rows[] = {y.data(), cb.data(), cr.data(), pixels.data()};
      uint8_t* const* planes[] = {rows, rows + 1, rows + 2};
      kernel(width, rows + 3, planes, 0, 1);
      Bytes all;
      // What lies between the width and the padded end is left out, since kernels may differ
      // there.
      for (int c = 0; c < 3; ++c) all.insert(all.end(), rows[c], rows[c] + width);
      return all;
    };
    for (const auto& pairs : {rgbx, set_twins(&EncodeKernels::bgrx_to_ycc)}) {
      for (const auto& pair : pairs) {
        EXPECT_EQ(convert(pair.vector), convert(pair.twin)) << pair.name << ' ' << width;
      }
    }
  }
}

// libjpeg-turbo's converters, which ours must match.
#if defined(__x86_64__)
extern "C" EncodeKernels::RgbToYcc jsimd_extrgbx_ycc_convert_sse2, jsimd_extbgrx_ycc_convert_sse2;
// RGBX comes first and BGRX second, the order in which the test of the averaging converters
// indexes its own kernels.
constexpr EncodeKernels::RgbToYcc* kReferenceConverters[] = {jsimd_extrgbx_ycc_convert_sse2,
                                                             jsimd_extbgrx_ycc_convert_sse2};
#elif defined(__ARM_NEON)
extern "C" EncodeKernels::RgbToYcc jsimd_extrgbx_ycc_convert_neon, jsimd_extbgrx_ycc_convert_neon;
constexpr EncodeKernels::RgbToYcc* kReferenceConverters[] = {jsimd_extrgbx_ycc_convert_neon,
                                                             jsimd_extbgrx_ycc_convert_neon};
#else
const EncodeKernels::RgbToYcc* const kReferenceConverters[] = {kPortableEncodeKernels.rgbx_to_ycc,
                                                               kPortableEncodeKernels.bgrx_to_ycc};
#endif

// Two rows of Y, then Cb, then Cr, of two rows of `width` pixels, each in a buffer of its own size.
Bytes convert_pair(RgbToYcc420* convert, const GuardedBuffer& upper, const GuardedBuffer& lower,
                   uint32_t width) {
  // Each output has exactly the size it needs, unlike the padded rows of the full-size converters.
  // An odd width rounds the chroma up, so 5 pixels give 3 samples.
  const GuardedBuffer y0(width), y1(width), cb((width + 1) / 2), cr((width + 1) / 2);
  const uint8_t* pixels[] = {upper.data(), lower.data()};
  uint8_t* luma[] = {y0.data(), y1.data()};
  convert(width, pixels, luma, cb.data(), cr.data());
  Bytes all;
  for (const GuardedBuffer* part : {&y0, &y1, &cb, &cr}) {
    all.insert(all.end(), part->data(), part->data() + part->size());
  }
  return all;
}

// libjpeg-turbo's conversion of both rows at full size, then the mean of each square.
Bytes convert_then_average(EncodeKernels::RgbToYcc* convert, const GuardedBuffer& upper,
                           const GuardedBuffer& lower, uint32_t width) {
  // Always more than the width, so 31 gives 32 but 32 gives 64: the chroma rows need one more byte
  // after the last pixel.
  const size_t padded = (width + 32) / 32 * 32;
  std::array<Bytes, 6> rows;  // Y, Cb, Cr of the upper row, then of the lower
  for (Bytes& row : rows) row.resize(padded);
  for (int r = 0; r < 2; ++r) {
    uint8_t* planes_rows[] = {rows[3 * r].data(), rows[3 * r + 1].data(), rows[3 * r + 2].data()};
    uint8_t* const* planes[] = {planes_rows, planes_rows + 1, planes_rows + 2};
    const uint8_t* pixels[] = {r ? lower.data() : upper.data()};
    convert(width, pixels, planes, 0, 1);
  }
  Bytes all(rows[0].begin(), rows[0].begin() + width);
  all.insert(all.end(), rows[3].begin(), rows[3].begin() + width);
  for (int c : {1, 2}) {
    // Repeats the last chroma sample so that an odd width ends in a full square: 5 pixels are
    // averaged as columns 0 and 1, 2 and 3, 4 and 4. For an even width the extra byte is not read.
    // The offsets 0 and 3 are the upper and the lower row.
    for (int r : {0, 3}) rows[r + c][width] = rows[r + c][width - 1];
    Bytes means((width + 1) / 2);
    portable::average_2x2(rows[c].data(), rows[c + 3].data(), means.data(), means.size());
    all.insert(all.end(), means.begin(), means.end());
  }
  return all;
}

TEST(EncodeKernels, ConvertersThatAverageEqualLibjpegTurbosThenTheMeansAndStayInsideTheirRows) {
  std::vector<std::array<RgbToYcc420*, 2>> orders = {
      {portable::rgbx_to_ycc_420, portable::bgrx_to_ycc_420},
#ifdef XJPEG_KERNELS_NEON
      {neon::rgbx_to_ycc_420, neon::bgrx_to_ycc_420},
#endif
  };
#ifdef XJPEG_KERNELS_X86
  // Added at run time because the processor may lack AVX2, which the list above cannot express.
  if (has_avx2()) orders.push_back({avx2::rgbx_to_ycc_420, avx2::bgrx_to_ycc_420});
#endif
  for (uint32_t width = 1; width <= 70; ++width) {
    const GuardedBuffer upper(make_noise(4 * width, width)),
        lower(make_noise(4 * width, width + 1));
    for (int order = 0; order < 2; ++order) {
      // The reference converts at full size first, so this also checks that averaging inside the
      // converter loses no precision against doing it afterwards.
      const Bytes expected = convert_then_average(kReferenceConverters[order], upper, lower, width);
      for (const auto& kernels : orders) {
        ASSERT_EQ(convert_pair(kernels[order], upper, lower, width), expected)
            << width << ' ' << order;
      }
    }
  }
}

// Squares that sum to 2 average to 0 and 1 in turn, as the bias alternates between 1 and 2.
TEST(EncodeKernels, SquareAveragesAlternateTheirBiasAndStayInsideTheirRows) {
  const auto pairs = twins<decltype(average_2x2)>({
      {"chosen", average_2x2, portable::average_2x2},
#ifdef XJPEG_KERNELS_NEON
      {"NEON", neon::average_2x2, portable::average_2x2},
#endif
  });
  // Both inputs hold two bytes for each output byte and all three buffers are exact, so a kernel
  // has no slack to read or write.
  const auto average = [](decltype(average_2x2)* kernel, const Bytes& upper, const Bytes& lower) {
    const uint32_t width = upper.size() / 2;
    const GuardedBuffer above(upper), below(lower), out(width);
    kernel(above.data(), below.data(), out.data(), width);
    return out.bytes();
  };
  constexpr uint32_t kWidth = 37;
  Bytes alternating(kWidth);
  for (uint32_t x = 0; x < kWidth; ++x) alternating[x] = x % 2;
  const Bytes ones(2 * kWidth, 1), zeros(2 * kWidth, 0);
  // Checked before the skip, so the portable form is held to the pattern even in a build that has
  // no other. Each square is 1 + 1 + 0 + 0, and (2 + 1) / 4 is 0 where (2 + 2) / 4 is 1.
  EXPECT_EQ(average(portable::average_2x2, ones, zeros), alternating);
  XJPEG_SKIP_WITHOUT_TWINS(pairs);
  for (const auto& pair : pairs) EXPECT_EQ(average(pair.vector, ones, zeros), alternating);
  for (uint32_t width = 1; width <= 70; ++width) {
    const Bytes upper = make_noise(2 * width, width), lower = make_noise(2 * width, width + 100);
    for (const auto& pair : pairs) {
      EXPECT_EQ(average(pair.vector, upper, lower), average(pair.twin, upper, lower))
          << pair.name << ' ' << width;
    }
  }
}

// libjpeg-turbo's block coder, which ours must match byte for byte.
#if defined(__x86_64__)
extern "C" EncodeKernels::EncodeBlock jsimd_huff_encode_one_block_sse2;
constexpr auto* kReferenceCoder = jsimd_huff_encode_one_block_sse2;
#elif defined(__ARM_NEON)
extern "C" EncodeKernels::EncodeBlock jsimd_huff_encode_one_block_neon;
constexpr auto* kReferenceCoder = jsimd_huff_encode_one_block_neon;
#endif

// Random sparse blocks, and blocks whose one or two coefficients leave zero runs on both sides of
// each multiple of 16, and none at the end.
std::vector<Block> coder_blocks() {
  Random random;
  std::vector<Block> blocks(600);
  for (Block& block : blocks) {
    // Between all coefficients and about one in 128 are drawn as nonzero. The shift by 0 to 9 bits
    // spreads the magnitudes over the size categories, and small values may still truncate to 0.
    const int sparseness = 1 << random.between(0, 7);
    for (int16_t& value : block) {
      value = random.between(1, sparseness) == 1
                  ? random.between(-1023, 1023) / (1 << random.between(0, 9))
                  : 0;
    }
  }
  // With 63 last, the block ends in a nonzero coefficient and needs no end-of-block code; with 62
  // last it needs one after a single zero.
  for (const int last : {kBlockSize - 1, kBlockSize - 2}) {
    // Position 16 follows 15 zeros, which fit in one symbol, while position 17 follows 16 and
    // needs a separate code for the run.
    for (const int position : {1, 15, 16, 17, 31, 32, 33, 47, 48, 49, 62, 63}) {
      Block block{};
      block[DORVJ_NATURAL_ORDER[position]] = position % 2 ? -position : position;
      // Written second, so where both positions coincide the 1 stays and the block has a single
      // nonzero AC coefficient.
      block[DORVJ_NATURAL_ORDER[last]] = 1;
      blocks.push_back(block);
    }
  }
  blocks.push_back(Block{});
  Block full;
  // No coefficient is zero: the values start -1, 1022, -3, 1020, so the signs alternate and there
  // is no run to code.
  for (int i = 0; i < kBlockSize; ++i) full[i] = i % 2 ? 1023 - i : -1 - i;
  blocks.push_back(full);
  return blocks;
}

// Codes the blocks between the bit writer's own steps, so that the coders also take over its state
// at every bit count, and come back to it.
Bytes code_blocks(EncodeKernels::EncodeBlock* encode_block, const std::vector<Block>& blocks) {
  Random random;
  EncDerivedTbl codes;
  for (int symbol = 0; symbol < 256; ++symbol) {
    const int length = random.between(1, 16);
    // The codes need not form a prefix code, as nothing decodes them. Combining two random numbers
    // with OR sets about three bits in four, which makes bytes of 0xFF, and the zero that must be
    // stuffed after each, frequent.
    codes.set(symbol, (random.next() | random.next()) & ((1 << length) - 1), length);
  }
  // Leaves room for the worst block: 64 coefficients of at most 16 code bits and 10 or 11 value
  // bits are about 208 bytes, or 416 if every byte needed stuffing.
  Bytes out(blocks.size() * 500);
  BitWriter writer{out.data()};
  for (size_t n = 0; n < blocks.size(); ++n) {
    // The coder returns where it stopped, and the writer must take that over before its own next
    // step. The same writer and table go to the reference coders, so their layouts have to be the
    // ones those coders read. The previous DC value, n - 300, runs from negative to positive.
    writer.next = encode_block(&writer, writer.next, blocks[n].data(), n - 300, &codes, &codes);
    // Appends n % 25 one bits, between none and 24, to move the next block to another bit
    // position.
    if (n % 3 == 0) writer.put((1 << n % 25) - 1, n % 25);
    if (n % 5 == 0) writer.drain();
    if (n % 7 == 0) writer.put_restart_marker(n);
  }
  writer.finish();
  return Bytes(out.data(), writer.next);
}

TEST(EncodeKernels, BlockCodersWriteTheBytesOfLibjpegTurbosAndTakeTurnsWithTheBitWriter) {
#if defined(__x86_64__) || defined(__ARM_NEON)
  const auto pairs = twins<EncodeKernels::EncodeBlock>({
    {"portable", kPortableEncodeKernels.encode_block, kReferenceCoder},
#if defined(XJPEG_KERNELS_NEON)
        {"NEON", kNeonEncodeKernels.encode_block, kReferenceCoder},
#elif defined(XJPEG_KERNELS_X86)
        {"AVX2", kAvx2EncodeKernels.encode_block, kReferenceCoder, has_avx2()},
#endif
  });
  const std::vector<Block> blocks = coder_blocks();
  // Each run of code_blocks must draw the same random codes, or the outputs could not be compared.
  const Bytes expected = code_blocks(kReferenceCoder, blocks);
  for (const auto& pair : pairs) EXPECT_EQ(code_blocks(pair.vector, blocks), expected) << pair.name;
#else
  GTEST_SKIP() << "libjpeg-turbo has no block coder of its own for this processor";
#endif
}

TEST(EncodeKernels, MagnitudeMasksAgree) {
  const auto pairs = twins<uint64_t(const int16_t*, int)>({
#ifndef XJPEG_PORTABLE_KERNELS
      {"vector", magnitude_mask, portable_magnitude_mask},
#endif
  });
  XJPEG_SKIP_WITHOUT_TWINS(pairs);
  for (Block block : sample_blocks()) {
    // Every third coefficient becomes as large as 1024 in magnitude and the others shrink to
    // between -8 and 7, so values fall on both sides of all the limits below.
    for (int i = 0; i < kBlockSize; ++i) block[i] = i % 3 ? block[i] / 16 : block[i] * 8;
    for (const int limit : {1, 2, 4, 127}) {
      ASSERT_EQ(pairs[0].vector(block.data(), limit), pairs[0].twin(block.data(), limit));
      // Coefficient i has bit i in the mask, so the first row is the low eight bits.
      ASSERT_EQ(first_row_magnitude_mask(block.data(), limit),
                portable_magnitude_mask(block.data(), limit) & 0xFF);
    }
  }
}

}  // namespace
}  // namespace xjpeg::testing
