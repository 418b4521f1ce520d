// libjpeg-turbo's decoding kernels against their portable twins.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

#include "decoder/output/idct.h"
#include "kernels/decode/block_idct.h"
#include "kernels/decode/clear_blocks.h"
#include "kernels/decode/corner_idct.h"
#include "kernels/decode/escape_search.h"
#include "kernels/decode/kernel_set.h"
#include "kernels/decode/pixel_rows.h"
#include "kernels/twins.h"
#include "pixel/format.h"
#include "support/guarded_buffer.h"
#include "support/picture.h"

namespace xjpeg::testing {
namespace {

// What an encoder makes of a block of noise.
void encode_noise(Random& random, const QuantTable& quantisers, int16_t* coef) {
  const auto basis = [](int x, int u) {
    return std::cos((2 * x + 1) * u * std::numbers::pi / 16) * (u ? 0.5 : std::sqrt(0.125));
  };
  const int level = random.between(-60, 60);
  double rows[kBlockSide][kBlockSide] = {};
  for (auto& row : rows) {
    for (int x = 0; x < kBlockSide; ++x) {
      const int sample = level + random.between(-67, 67);
      for (int u = 0; u < kBlockSide; ++u) row[u] += sample * basis(x, u);
    }
  }
  for (int k = 0; k < kBlockSize; ++k) {
    double sum = 0;
    for (int y = 0; y < kBlockSide; ++y) sum += rows[y][k % 8] * basis(y, k / 8);
    coef[k] = static_cast<int16_t>(std::lround(sum / quantisers[k]));
  }
}

Bytes run(BlockIdct* idct, const MultiplierTable& table, const int16_t* coef) {
  constexpr int kStride = 16, kColumn = 3;
  Bytes samples(kBlockSide * kStride);
  uint8_t* rows[kBlockSide];
  for (int r = 0; r < kBlockSide; ++r) rows[r] = &samples[r * kStride];
  idct(&table, coef, rows, kColumn);
  return samples;
}

// The kernel whose multiplier table the twin reads.
IdctFn table_of(BlockIdct* twin) {
  if (twin == portable::idct_fast) return DORVJ_DoIdct8By8;
  if (twin == portable::idct_half) return DORVJ_DoIdct_4x4_Prog;
  if (twin == portable::idct_quarter) return DORVJ_DoIdct_4to1;
  return DORVJ_DoIdct_islow;
}

TEST(DecodeKernels, InverseDctsEqualTheirTwins) {
  const auto pairs = twins<BlockIdct>({
      {"accurate", kDecodeKernels.accurate, portable::idct_accurate},
      {"fast", idct_fast, portable::idct_fast},
      {"half", idct_half, portable::idct_half},
      {"quarter", idct_quarter, portable::idct_quarter},
#ifdef XJPEG_KERNELS_X86
      {"accurate, AVX2", jsimd_idct_islow_avx2, portable::idct_accurate, has_avx2()},
      {"accurate, SSE2", jsimd_idct_islow_sse2, portable::idct_accurate},
#endif
  });
  XJPEG_SKIP_WITHOUT_TWINS(pairs);
  Random random;
  for (int trial = 0; trial < 300; ++trial) {
    QuantTable quantisers;
    for (uint16_t& step : quantisers) step = random.between(1, 1 + trial / 2);
    alignas(kVectorBytes) int16_t coef[kBlockSize];
    encode_noise(random, quantisers, coef);
    // The vector kernels have short cuts for blocks whose lower rows are empty.
    std::fill(coef + kBlockSide * (1 + trial % kBlockSide), coef + kBlockSize, 0);
    for (const auto& pair : pairs) {
      MultiplierTable table;
      build_idct_table(table_of(pair.twin), quantisers, table);
      ASSERT_EQ(run(pair.vector, table, coef), run(pair.twin, table, coef))
          << pair.name << ' ' << trial;
    }
  }
}

// The decoder fills a block of only a DC term without the kernel, wherever that gives its bytes.
TEST(DecodeKernels, FlatBlocksEqualTheAccurateKernels) {
  const std::vector<BlockIdct*> kernels = {
      kDecodeKernels.accurate,
#ifdef XJPEG_KERNELS_X86
      jsimd_idct_islow_sse2,
#endif
  };
  for (const int step : {1, 2, 5, 8, 16, 255, 1024, INT16_MAX, 65535}) {
    QuantTable quantisers;
    quantisers.fill(step);
    MultiplierTable table;
    build_idct_table(DORVJ_DoIdct_islow, quantisers, table);
    for (int dc = INT16_MIN; dc <= INT16_MAX; dc += 1 + std::abs(dc) / 256) {
      alignas(kVectorBytes) int16_t coef[kBlockSize] = {static_cast<int16_t>(dc)};
      const auto whole = [](const void* multipliers, const int16_t* block, uint8_t* const* rows,
                            uint32_t column) {
        DORVJ_DoIdct_islow(kRangeLimit.data(), multipliers, block, rows, column);
      };
      for (BlockIdct* kernel : kernels) {
        ASSERT_EQ(run(whole, table, coef), run(kernel, table, coef))
            << "step " << step << ", DC " << dc;
      }
    }
  }
}

#ifndef XJPEG_PORTABLE_KERNELS
// The transform of blocks whose coefficients lie in their 4x4 corner writes libjpeg-turbo's bytes
// for any such block that it takes, even where dequantising wraps or the passes saturate, and
// leaves every other block to that kernel: those with a coefficient outside the corner, and on
// x86 those with nothing below their first row, which that kernel shifts in 16 bits. The entry
// that tries it first, as the decoder's kernel set holds it, gives that kernel's bytes for every
// block.
TEST(DecodeKernels, TheCornerTransformEqualsTheAccurateKernel) {
#ifdef XJPEG_KERNELS_X86
  if (!has_avx2()) GTEST_SKIP() << "the corner transform needs AVX2";
  BlockIdct* const reference = jsimd_idct_islow_avx2;
  CornerIdct* const corner = avx2::corner_idct;
  BlockIdct* const corner_or_accurate = avx2::corner_or_accurate;
  constexpr bool kTakesFirstRowAlone = avx2::kTakesFirstRowAlone;
#else
  BlockIdct* const reference = jsimd_idct_islow_neon;
  CornerIdct* const corner = neon::corner_idct;
  BlockIdct* const corner_or_accurate = neon::corner_or_accurate;
  constexpr bool kTakesFirstRowAlone = neon::kTakesFirstRowAlone;
#endif
  Random random;
  for (int trial = 0; trial < 6000; ++trial) {
    QuantTable quantisers;
    for (uint16_t& step : quantisers) step = random.between(1, trial % 5 ? 1 + trial % 40 : 255);
    MultiplierTable table;
    build_idct_table(DORVJ_DoIdct_islow, quantisers, table);
    const int largest = std::array{40, 300, 2047, INT16_MAX}[trial % 4];
    const bool dequantised_fits = trial % 3 != 0;
    // Nothing, a third, two thirds or all of the corner's rows below the first.
    const int rows_below = trial / 4 % 4;
    const int density = std::array{1, 3, 6}[trial / 16 % 3];
    alignas(kVectorBytes) int16_t coef[kBlockSize] = {};
    for (int k = 0; k < kBlockSize; ++k) {
      const int u = k % kBlockSide, v = k / kBlockSide;
      if (u >= 4 || v > rows_below || random.between(0, 5) >= density) continue;
      const int value = random.between(-largest, largest);
      coef[k] = static_cast<int16_t>(dequantised_fits ? value / quantisers[k] : value);
    }
    const bool outside = trial % 10 == 0;
    if (outside) {  // in column 4 or more, or else in row 4 or more
      const int k = random.between(0, kBlockSize - 1);
      coef[k % kBlockSide >= 4 ? k : k | 4 * kBlockSide] = 1;
    }
    const bool below_first = std::any_of(coef + kBlockSide, coef + 4 * kBlockSide,
                                         [](int16_t term) { return term != 0; });
    const Bytes expected = run(reference, table, coef);
    ASSERT_EQ(run(corner_or_accurate, table, coef), expected) << "trial " << trial;
    ASSERT_EQ(run(kDecodeKernels.corner_or_accurate, table, coef), expected) << "trial " << trial;
    Bytes samples(expected.size());
    uint8_t* rows[kBlockSide];
    for (int r = 0; r < kBlockSide; ++r) rows[r] = &samples[r * expected.size() / kBlockSide];
    const bool takes = !outside && (kTakesFirstRowAlone || below_first);
    ASSERT_EQ(corner(&table, coef, rows, 3), takes) << "trial " << trial;
    if (!takes) continue;
    ASSERT_EQ(samples, expected) << "trial " << trial;
    if (present(kDecodeKernels.corner_only)) {
      ASSERT_EQ(run(kDecodeKernels.corner_only, table, coef), expected) << "trial " << trial;
    }
  }
}
#endif

// Clearing an MCU's blocks zeroes every coefficient of each, and not one past the last.
TEST(DecodeKernels, ClearingBlocksStopsAtTheLastBlock) {
  constexpr int kMost = 10;  // blocks in the largest MCU
  for (const int count : {0, 1, 2, 6, kMost}) {
    alignas(kVectorBytes) int16_t blocks[(kMost + 1) * kBlockSize];
    for (int k = 0; k < (kMost + 1) * kBlockSize; ++k) blocks[k] = static_cast<int16_t>(k + 1);
    clear_blocks(blocks, count);
    for (int k = 0; k < (kMost + 1) * kBlockSize; ++k) {
      ASSERT_EQ(blocks[k], k < count * kBlockSize ? 0 : k + 1) << count << " blocks, at " << k;
    }
  }
}

// Data of every length up to a few steps of the search, with no escape, one anywhere (the last
// byte and those past the limit, which the search may read, included) or several, ends where
// reading past what the search may read faults.
TEST(DecodeKernels, TheEscapeSearchEqualsItsTwin) {
  Random random(7);
  for (int length = 0; length < 300; ++length) {
    for (int escapes = 0; escapes < 4; ++escapes) {
      Bytes data(length + kEscapeSearchOverread);
      for (uint8_t& byte : data) byte = static_cast<uint8_t>(random.between(0, kEscape - 1));
      for (int e = 0; e < escapes && !data.empty(); ++e) {
        data[random.between(0, static_cast<int>(data.size()) - 1)] = kEscape;
      }
      const GuardedBuffer guarded(data);
      const uint8_t* const limit = guarded.data() + length;
      for (int from = 0; from <= std::min(length, 20); ++from) {
        ASSERT_EQ(next_escape(guarded.data() + from, limit),
                  portable::next_escape(guarded.data() + from, limit))
            << length << " bytes from " << from << " with " << escapes << " escapes";
      }
    }
  }
}

// A row of noise that faults when a kernel reads further past it than it may.
GuardedBuffer sample_row(int width, uint32_t seed) {
  return GuardedBuffer(make_noise(round_up(width, 16) + kSampleRowSlack, seed));
}

// Every width of 1 to 70, which takes each kernel through all its remainders, and a long one.
constexpr int kRowWidths = 71;
int row_width(int index, Random& random) {
  return index < kRowWidths - 1 ? index + 1 : random.between(2000, 3000);
}

constexpr std::array kRgbFormats = {XJPEG_RGBA8888, XJPEG_BGRA8888, XJPEG_ARGB8888, XJPEG_RGB565};

// The rows of a case: `first` columns before the wanted ones, and the chroma of their sampling.
struct RowCase {
  GuardedBuffer y, y_next, cb, cr;
  YccRow row;

  RowCase(Random& random, int first, int width, int shift)
      : y(sample_row(first + width, random.next())),
        y_next(sample_row(first + width, random.next())),
        cb(sample_row((first + width + shift) >> shift, random.next())),
        cr(sample_row((first + width + shift) >> shift, random.next())),
        row{y.data(), cb.data(), cr.data(), first, width, shift} {}
};

// Our NEON and AVX2 kernels are held to libjpeg-turbo's, which write the 32-bit formats (and hand
// RGB565 to the portable loop), and those to the portable loop.
TEST(DecodeKernels, PixelRowsEqualTheirTwinsAndStayInsideTheirRows) {
  using Convert = decltype(ycc_to_pixels);
  const auto pairs = twins<Convert>({
#ifndef XJPEG_PORTABLE_KERNELS
      {"chosen", ycc_to_pixels, portable::ycc_to_pixels},
#endif
#ifdef XJPEG_KERNELS_X86
      {"ours", avx2::ycc_to_pixels, avx2_turbo::ycc_to_pixels, has_avx2()},
      {"libjpeg-turbo's AVX2", avx2_turbo::ycc_to_pixels, portable::ycc_to_pixels, has_avx2()},
      {"SSE2", sse2::ycc_to_pixels, portable::ycc_to_pixels},
#elif defined(XJPEG_KERNELS_NEON)
      {"ours", neon::ycc_to_pixels, neon_turbo::ycc_to_pixels},
      {"ours but full chroma", neon::ycc_to_pixels_but_full_chroma, neon_turbo::ycc_to_pixels},
      {"libjpeg-turbo's", neon_turbo::ycc_to_pixels, portable::ycc_to_pixels},
#endif
  });
  XJPEG_SKIP_WITHOUT_TWINS(pairs);
  Random random;
  for (const PixelFormat format : kRgbFormats) {
    for (int shift : {0, 1}) {
      for (int index = 0; index < kRowWidths; ++index) {
        const int first = index % 4 ? random.between(0, 70) : 0;
        const int width = row_width(index, random);
        const RowCase rows(random, first, width, shift);
        const int misalignment = index % 5 == 0;
        const size_t bytes = static_cast<size_t>(rgb_pixel_bytes(format)) * width;
        for (const auto& pair : pairs) {
          const GuardedBuffer got(bytes + misalignment), want(got.size());
          pair.vector(format, rows.row, got.data());
          pair.twin(format, rows.row, want.data());
          ASSERT_EQ(got.bytes(), want.bytes()) << pair.name << ", format " << format << ", shift "
                                               << shift << ", columns " << first << " + " << width;
        }
      }
    }
  }
}

// Two rows that share their chroma, in one call, are the two rows of the portable loop: by the
// decoder's entry, and by each set's kernel, for every format and both horizontal samplings.
TEST(DecodeKernels, PixelRowPairsEqualTwoRowsOfTheTwin) {
  using ConvertPair = decltype(ycc_to_pixel_pair);
  const auto two_rows = [](PixelFormat format, const YccRow& row, const uint8_t* y_next,
                           uint8_t* pixels, uint8_t* pixels_next) {
    portable::ycc_to_pixels(format, row, pixels);
    YccRow next = row;
    next.y = y_next;
    portable::ycc_to_pixels(format, next, pixels_next);
  };
  const auto pairs = twins<ConvertPair>({
      {"chosen", ycc_to_pixel_pair, two_rows},
#ifdef XJPEG_KERNELS_X86
      {"ours", avx2::ycc_to_pixel_pair, avx2_turbo::ycc_to_pixel_pair, has_avx2()},
      {"libjpeg-turbo's AVX2", avx2_turbo::ycc_to_pixel_pair, two_rows, has_avx2()},
      {"SSE2", sse2::ycc_to_pixel_pair, two_rows},
#elif defined(XJPEG_KERNELS_NEON)
      {"ours", neon::ycc_to_pixel_pair, neon_turbo::ycc_to_pixel_pair},
      {"libjpeg-turbo's", neon_turbo::ycc_to_pixel_pair, two_rows},
#endif
  });
  Random random;
  for (const PixelFormat format : kRgbFormats) {
    for (int shift : {0, 1}) {
      for (int index = 0; index < kRowWidths; ++index) {
        const int first = index % 3 ? random.between(0, 70) : 0;
        const int width = row_width(index, random);
        const RowCase rows(random, first, width, shift);
        const size_t bytes = static_cast<size_t>(rgb_pixel_bytes(format)) * width;
        for (const auto& pair : pairs) {
          const GuardedBuffer got(bytes), got_next(bytes), want(bytes), want_next(bytes);
          pair.vector(format, rows.row, rows.y_next.data(), got.data(), got_next.data());
          pair.twin(format, rows.row, rows.y_next.data(), want.data(), want_next.data());
          const auto where = [&] {
            return ::testing::Message() << pair.name << ", format " << format << ", shift " << shift
                                        << ", columns " << first << " + " << width;
          };
          ASSERT_EQ(got.bytes(), want.bytes()) << where();
          ASSERT_EQ(got_next.bytes(), want_next.bytes()) << where();
        }
      }
    }
  }
}

// Luma is only added before the clamp, so two levels of it expose the offset of every chroma pair.
TEST(DecodeKernels, EveryChromaPairFollowsTheJfifEquations) {
  alignas(16) uint8_t y[512 + kSampleRowSlack] = {}, cb[sizeof y] = {}, cr[sizeof y] = {};
  for (int x = 0; x < 512; x += 2) y[x] = 255;
  for (int shift : {0, 1}) {
    for (int x = 0; x < 512; ++x) cr[x >> shift] = x / 2;
    for (int blue = -128; blue < 128; ++blue) {
      std::memset(cb, blue + 128, sizeof cb);
      Bytes want;
      for (int x = 0; x < 512; ++x) {
        const int red = x / 2 - 128;
        for (int offset : {(22971 * red + 8192) >> 14, (-11277 * blue - 23401 * red + 16384) >> 15,
                           (29033 * blue + 8192) >> 14, 255}) {
          want.push_back(std::clamp(y[x] + offset, 0, 255));
        }
      }
#ifdef XJPEG_KERNELS_NEON
      const auto converters = {ycc_to_pixels, portable::ycc_to_pixels, neon::ycc_to_pixels};
#else
      const auto converters = {ycc_to_pixels, portable::ycc_to_pixels};
#endif
      for (auto convert : converters) {
        Bytes got(want.size());
        convert(XJPEG_RGBA8888, {y, cb, cr, 0, 512, shift}, got.data());
        ASSERT_EQ(got, want) << "Cb " << blue << ", shift " << shift;
      }
    }
  }
}

}  // namespace
}  // namespace xjpeg::testing
