// The output stage on strips of noise, against the closed formulas of stage_model.
#include <gtest/gtest.h>

#include <set>

#include "decoder/output/idct.h"
#include "decoder/output/pixel_store.h"
#include "decoder/output/row_writers.h"
#include "kernels/decode/turn.h"
#include "output/stage_model.h"
#include "pixel/format.h"
#include "support/fault_injection.h"
#include "support/guarded_buffer.h"
#include "support/picture.h"
#include "support/sparse_buffer.h"
#include "xjpeg/dec_info.h"

namespace xjpeg::testing {
namespace {

using enum JpegColorSpace;
using Sampling = std::array<Size, kMaxComponents>;

// Chroma at 1x1 under a larger first component. The fourth entry repeats the first, for the K of
// CMYK and YCCK, and is not read for pictures with fewer components.
constexpr Sampling luma_sampling(int h, int v) { return {{{h, v}, {1, 1}, {1, 1}, {h, v}}}; }

constexpr Sampling kCommonSamplings[] = {luma_sampling(1, 1), luma_sampling(2, 1),
                                         luma_sampling(1, 2), luma_sampling(2, 2)};
// Shapes outside the usual four: chroma at a quarter or a third of the luma, equal factors above
// 1, a different factor for each component, and chroma finer than luma.
constexpr Sampling kRareSamplings[] = {luma_sampling(4, 1),
                                       luma_sampling(4, 2),
                                       luma_sampling(1, 4),
                                       luma_sampling(3, 3),
                                       {{{2, 2}, {2, 2}, {2, 2}, {2, 2}}},
                                       {{{2, 2}, {2, 1}, {1, 2}, {1, 1}}},
                                       {{{1, 1}, {2, 2}, {2, 2}, {1, 1}}},
                                       {{{2, 4}, {1, 2}, {1, 2}, {2, 4}}}};
constexpr JpegColorSpace kColorSpaces[] = {kGray, kRgb, kYcbcr, kCmyk, kYcck};
// The formats the stage has to accept. RefusesWhatItCannotWrite checks that is_output_format()
// agrees with this list in both directions.
constexpr PixelFormat kFormats[] = {
    XJPEG_RGB565, XJPEG_RGB565_ALT, XJPEG_RGBA8888, XJPEG_BGRA8888, XJPEG_ARGB8888,
    XJPEG_GRAY8,  XJPEG_I420,       XJPEG_I422,     XJPEG_I440,     XJPEG_I444,
    XJPEG_YUYV,   XJPEG_NV21,       XJPEG_NV12};

// A pass that writes the whole of a `scaled` picture at the size `target`.
std::unique_ptr<JpegInfo> make_pass(JpegColorSpace color_space, const Sampling& sampling,
                                    PixelFormat format, Size scaled, Size target) {
  auto ji = std::make_unique<JpegInfo>();
  Frame& frame = ji->frame;
  frame.color_space = color_space;
  // Relies on the order of the enum: the four-component spaces come from kCmyk on.
  frame.num_components = color_space == kGray ? 1 : color_space >= kCmyk ? 4 : 3;
  for (int i = 0; i < frame.num_components; ++i) {
    frame.comp_info[i].index = i;
    frame.comp_info[i].h_samp = sampling[i].width;
    frame.comp_info[i].v_samp = sampling[i].height;
    frame.max_h_samp = std::max(frame.max_h_samp, sampling[i].width);
    frame.max_v_samp = std::max(frame.max_v_samp, sampling[i].height);
  }
  OutputGeometry& geometry = ji->geometry;
  geometry.scaled = scaled;
  // Neither cropped nor partial: all the sizes agree and all rectangles start at 0. Tests that
  // want less change these fields before set_up().
  geometry.request = geometry.target = geometry.output = target;
  geometry.source = geometry.needed = {0, 0, scaled.width, scaled.height};
  geometry.wanted = {0, 0, target.width, target.height};
  ji->output.out_format = format;
  return ji;
}

bool set_up(JpegInfo& ji) {
  // The row converter is chosen first, and a refusal there skips the upsampler.
  return choose_row_converter(ji) && DORVJ_InitUpsampler(&ji) == DecodeStatus::kOk;
}

// Plays the part of the decoder for one strip. `index` is the strip's number from the top of the
// picture, and the samples come from sample_at(), so a sample taken from a wrong place nearly
// always has a wrong value.
void fill_strip(JpegInfo& ji, int index) {
  MainBuffer& strip = ji.main_buffer;
  strip.first_row = strip.output_scanline = index * strip.strip_height;
  // The last strip may be cut off by the bottom of the picture, but its buffer below is still
  // filled in full.
  strip.end_row = std::min(strip.first_row + strip.strip_height, ji.geometry.scaled.height);
  for (const ComponentInfo& component : ji.frame.components()) {
    const BlockTransform& transform = strip.transform[component.index];
    // The samples that one component has in a cell. This varies with the sampling factors and with
    // the transform chosen for the component, so it can be read only after set_up().
    const Size cell{component.h_samp * transform.dct_h_scaled,
                    component.v_samp * transform.dct_v_scaled};
    for (int y = 0; y < cell.height; ++y) {
      for (int x = 0; x < strip.cell_count * cell.width; ++x) {
        // The buffer starts at first_cell, not at the left edge of the picture, so the column has
        // to be offset by the cells left out.
        strip.buffer[component.index][y][x] =
            sample_at(component.index, strip.first_cell * cell.width + x, index * cell.height + y);
      }
    }
  }
}

// Feeds strips until `limit` rows are written, at most `rows_per_call` source rows at a time.
void run_to(JpegInfo& ji, int limit, uint32_t rows_per_call) {
  MainBuffer& strip = ji.main_buffer;
  ji.output.row_limit = limit;
  while (ji.output.rows_written < limit) {
    // Fails a stage that asks for source rows below what the pass said it needs, and so also keeps
    // the loop from running on without end.
    ASSERT_LT(strip.output_scanline, ji.geometry.needed.bottom());
    // A new strip is brought only when the last one is used up. The first one is the strip that
    // holds needed.y: with strips of 16 rows and needed.y = 20 filling starts at strip 1.
    if (strip.empty())
      fill_strip(ji, std::max(strip.end_row, ji.geometry.needed.y) / strip.strip_height);
    const int before = strip.output_scanline;
    uint32_t taken = 0;
    DORVJ_SetupUpsample(&ji, nullptr, &taken, rows_per_call);
    ASSERT_EQ(strip.output_scanline, before + static_cast<int>(taken));
    // A call may take one row more than it was allowed, but no further.
    ASSERT_LE(taken, rows_per_call + 1);
  }
  ASSERT_EQ(ji.output.rows_written, limit);
}

// Runs the pass with a pause every `band_rows` rows, into a buffer with `margin` on each side.
void check_pass(JpegInfo& ji, Size margin = {}, int band_rows = INT16_MAX * 2,
                uint32_t rows_per_call = 99) {
  ASSERT_TRUE(set_up(ji));
  const Size wanted = ji.geometry.wanted.size();
  const Size size = ji.geometry.quarter_turn() ? wanted.transposed() : wanted;
  // The buffer has its size after the turn, with the margin on both sides. The margin is filled
  // like the rest, so writes beside the picture show in the final comparison.
  Placement placement{nullptr,
                      {size.width + 2 * margin.width, size.height + 2 * margin.height},
                      {margin.width, margin.height, size.width, size.height}};
  // Computed while next_row is still 0, so it describes the whole picture. The loop below then
  // moves next_row from band to band.
  const Bytes want = expected_buffer(ji, placement, GuardedBuffer::kDefaultFill);
  const GuardedBuffer buffer(want.size());
  placement.buffer = buffer.data();
  for (; placement.next_row < wanted.height; placement.next_row += band_rows) {
    place_output(ji, placement);
    // The limit is counted from the start of the pass, not of the band, because rows_written goes
    // on counting across the pauses.
    ASSERT_NO_FATAL_FAILURE(
        run_to(ji, std::min(placement.next_row + band_rows, wanted.height), rows_per_call));
  }
  ASSERT_EQ(buffer.bytes(), want);
}

TEST(OutputStage, StoresEveryFormatAndRotationFromEveryColorSpace) {
  constexpr Size kSize{45, 37};  // odd both ways, and more rows than a turn gathers at once
  std::set<MergedWriterFn> merged_writers;
  for (JpegColorSpace color_space : kColorSpaces) {
    for (const Sampling& sampling : kCommonSamplings) {
      // Only YCbCr is run with all four samplings; the other colour spaces get 2x2 alone.
      if (color_space != kYcbcr && sampling != luma_sampling(2, 2)) continue;
      for (PixelFormat format : kFormats) {
        // The rotations are 0, 4, 8 and 12, and only the RGB formats are turned.
        for (Rotation rotation = 0; rotation <= (is_rgb(format) ? 12u : 0u); rotation += 4) {
          const auto ji = make_pass(color_space, sampling, format, kSize, kSize);
          ji->geometry.rotation = rotation;
          ASSERT_NO_FATAL_FAILURE(check_pass(*ji))
              << "colour space " << int(color_space) << ", format " << format << ", rotation "
              << rotation;
          // Collected to prove that the loops reach every merged writer. Passes that have none add
          // one more entry, a null pointer, which is the + 1 below.
          merged_writers.insert(ji->output.color_converter.write_merged);
        }
      }
    }
  }
  EXPECT_EQ(merged_writers.size(), 16u + 1);  // each of them, and none
}

template <class T, size_t N>
T any_of(Random& random, const T (&choices)[N]) {
  return choices[random.between(0, N - 1)];
}

// Both bounds of between() are included, so the rectangle has at least one pixel each way and
// never leaves `within`.
Rect any_rect(Random& random, Size within) {
  const int x = random.between(0, within.width - 1), y = random.between(0, within.height - 1);
  return {x, y, random.between(1, within.width - x), random.between(1, within.height - y)};
}

// Narrows the pass to a rectangle of its output, and to the source under that and its neighbours.
void want_only(JpegInfo& ji, Rect wanted) {
  OutputGeometry& g = ji.geometry;
  // Widened by one output pixel on each side and rounded outwards. From 100 source columns to 40,
  // the pixels 10 to 14 need columns 9 * 100 / 40 = 22 up to 16 * 100 / 40 = 40. Rows get no such
  // neighbour.
  const int left = std::max(wanted.x - 1, 0) * g.source.width / g.output.width;
  const int right =
      divide_up(std::min(wanted.right() + 1, g.output.width) * g.source.width, g.output.width);
  const int top = wanted.y * g.source.height / g.output.height;
  const int bottom = divide_up(wanted.bottom() * g.source.height, g.output.height);
  g.wanted = wanted;
  g.needed = {g.source.x + left, g.source.y + top, right - left, bottom - top};
}

std::unique_ptr<JpegInfo> any_pass(Random& random) {
  // True about one time in three.
  const auto sometimes = [&] { return random.between(0, 2) == 0; };
  const auto any_size = [&] { return Size{random.between(1, 150), random.between(1, 40)}; };
  // Half of the passes are YCbCr for certain, since most of the special cases in the stage depend
  // on it.
  const JpegColorSpace color_space = random.between(0, 1) ? kYcbcr : any_of(random, kColorSpaces);
  const Sampling sampling =
      sometimes() ? any_of(random, kRareSamplings) : any_of(random, kCommonSamplings);
  const Size scaled = any_size();
  // Independent sizes would rarely be equal, so the unscaled path gets a third of the trials by
  // itself.
  const Size target = sometimes() ? scaled : any_size();
  auto ji = make_pass(color_space, sampling, any_of(random, kFormats), scaled, target);

  OutputGeometry& geometry = ji->geometry;
  geometry.scale = any_of(
      random, {Scale{0, 1}, Scale{1, 1}, Scale{2, 1}, Scale{3, 1}, Scale{3, 3}, Scale{5, 1}});
  // One pass is tried only with the scales of a half and a quarter.
  geometry.onepass =
      (geometry.scale.scale_code == kHalfScale || geometry.scale.scale_code == kQuarterScale) &&
      sometimes();
  if (is_rgb(ji->output.out_format)) geometry.rotation = 4 * random.between(0, 3);
  ji->options.decode_mode = any_of(random, {0, 0, 1, 2});
  if (sometimes()) {
    // A crop of the source. An unscaled pass must keep the output as large as the crop; a scaled
    // one may take any size up to the target.
    geometry.source = any_rect(random, scaled);
    geometry.request = geometry.output =
        geometry.one_to_one() ? geometry.source.size() : any_rect(random, target).size();
  }
  ji->options.partial = sometimes();
  const Rect whole{0, 0, geometry.output.width, geometry.output.height};
  // Has to come last, because want_only() works from the final source and output sizes.
  want_only(*ji, ji->options.partial ? any_rect(random, geometry.output) : whole);
  return ji;
}

TEST(OutputStage, FollowsTheFormulasForAnyScaleCropRectangleAndPause) {
  Random random;
  std::set<RowConverterFn> converters;
  for (int trial = 0; trial < 1500; ++trial) {
    const auto ji = any_pass(random);
    // Two trials in three have no margin, so that the edge of the picture is also the edge of the
    // guarded buffer.
    const Size margin = trial % 3 ? Size{} : Size{random.between(0, 3), random.between(0, 3)};
    const int band_rows = any_of(random, {1, 2, 5, 99});
    ASSERT_NO_FATAL_FAILURE(check_pass(*ji, margin, band_rows, any_of(random, {1, 99})))
        << "trial " << trial;
    converters.insert(ji->output.color_converter.convert_row);
  }
  // Guards the random choices: if a change to any_pass() left a converter out of reach, the trials
  // would pass without testing it.
  EXPECT_EQ(converters.size(), 16u);
}

TEST(OutputStage, PositionsDoNotOverflowAtTheLargestSizes) {
  // At these sizes nothing is taken from the nearest sample in mode 0, and everything in mode 2,
  // so both ways of finding a position are run.
  for (int mode : {0, 2}) {
    for (const auto& [from, to] :
         {std::pair<Size, Size>{{65535, 1}, {60001, 1}}, {{1, 60001}, {1, 65535}}}) {
      // 60000 * 65535 is about 3.9 * 10^9, beyond a signed 32-bit integer. One case has the long
      // side across, the other down.
      const auto ji = make_pass(kYcbcr, luma_sampling(2, 2), XJPEG_RGB565, from, to);
      ji->options.decode_mode = mode;
      // The band is passed because the default of 65534 rows is one short of the taller picture
      // and would add a pause.
      check_pass(*ji, {}, to.height);
    }
  }
}

// A stretched picture may have rows of more than 2^31 bytes, whose offsets need 64 bits. A quarter
// turn gathers rows in a band, and turns them into columns of the buffer, which are then as long.
constexpr bool kRoomForHugeRows = sizeof(void*) >= sizeof(uint64_t);
constexpr int kRgbaBytes = 4;

// Rows whose size in 32 bits turns negative, and wraps round to a few bytes. A 32-bit process
// cannot address such a band, and must refuse it. Nothing here touches the band's pages.
TEST(OutputStage, GivesATurnABandThatHoldsItsLongestRows) {
  // Times 4 bytes these are 2^31 + 4, which is negative in 32 bits, and 2^32 + 64, which wraps to
  // 64.
  for (const int32_t width : {(1 << 29) + 1, (1 << 30) + 16}) {
    const auto ji = make_pass(kGray, luma_sampling(1, 1), XJPEG_RGBA8888, {1, 1}, {width, 1});
    ji->geometry.rotation = XJPEG_ROTATE_90;
    ASSERT_EQ(allocate_store(*ji), kRoomForHugeRows) << width;
    if (kRoomForHugeRows) {
      EXPECT_GE(ji->output.store.band_stride, int64_t{width} * kRgbaBytes) << width;
    }
  }
}

// With no stride, every pixel of the band lands on the same one, and the last stays.
TEST(OutputStage, TurnsTheFarEndOfARowOfMoreThan2GB) {
  if (!kRoomForHugeRows) GTEST_SKIP() << "no room for the row";
  constexpr Size kBand{(1 << 29) + 1, 1};
  const SparseBuffer row(uint64_t{kBand.width} * kRgbaBytes);
  const uint8_t last[kRgbaBytes] = {1, 2, 3, 4};
  std::copy_n(last, kRgbaBytes, &row[uint64_t{kBand.width - 1} * kRgbaBytes]);
  // Starts as zeros, which differ from `last`, so a turn that writes nothing fails as well.
  uint8_t pixel[kRgbaBytes] = {};
  transpose_pixels(kRgbaBytes, row.data(), 0, kBand, pixel, 0);
  EXPECT_TRUE(std::equal(last, std::end(last), pixel));
}

// The first row of a picture turns into the last column of the buffer, and so does the last.
TEST(OutputStage, TurnsRowsIntoColumnsOfMoreThan2GB) {
  if (!kRoomForHugeRows) GTEST_SKIP() << "no room for the row";
  constexpr int32_t kRows = (1 << 29) + 2;  // before the turn
  // One pixel is all that each pass writes; only its place in the buffer is far out.
  const auto pass = [](Rotation rotation) {
    auto ji = make_pass(kYcbcr, luma_sampling(1, 1), XJPEG_RGBA8888, {1, 1}, {1, 1});
    ji->geometry.rotation = rotation;
    EXPECT_TRUE(set_up(*ji));
    return ji;
  };
  uint8_t pixel[kRgbaBytes];
  // The same pixel, unturned and in a buffer of its own, serves as the expected value.
  const auto alone = pass(XJPEG_ROTATE_0);
  place_output(*alone, {pixel, {1, 1}, {0, 0, 1, 1}});
  run_to(*alone, 1, 1);

  const SparseBuffer buffer(uint64_t{kRows} * kRgbaBytes);
  uint8_t* far_end = &buffer[uint64_t{kRows - 1} * kRgbaBytes];
  // A quarter turn puts row y into column height - 1 - y and three quarters put it into column y.
  // Row 0 and row kRows - 1 therefore both land in the last column, 2^31 + 4 bytes into the
  // buffer.
  for (const auto& [rotation, row] :
       {std::pair<Rotation, int32_t>{XJPEG_ROTATE_90, 0}, {XJPEG_ROTATE_270, kRows - 1}}) {
    const auto ji = pass(rotation);
    place_output(*ji, {buffer.data(), {kRows, 1}, {0, 0, kRows, 1}, row});
    run_to(*ji, 1, 1);
    EXPECT_TRUE(std::equal(pixel, std::end(pixel), far_end)) << rotation;
    // Cleared again, so that the second turn cannot pass on the pixel the first one left.
    std::fill_n(far_end, kRgbaBytes, 0);
  }
}

// Bands of one picture that different passes write, as threads do.
TEST(OutputStage, WritesOnlyItsOwnRowsOfALargerOrSmallerPicture) {
  for (const auto& [format, rotation] :
       {std::pair<PixelFormat, Rotation>{XJPEG_NV21, XJPEG_ROTATE_0},
        {XJPEG_RGBA8888, XJPEG_ROTATE_90}}) {
    // The pass makes 12 rows from row 7 on. In a picture of 30 rows they all fit; in one of 10
    // only rows 7, 8 and 9 may be written, yet run_to() still expects all 12 to be counted.
    for (int picture_rows : {30, 10}) {
      const auto ji = make_pass(kYcbcr, luma_sampling(2, 2), format, {21, 30}, {21, 30});
      ji->geometry.rotation = rotation;
      want_only(*ji, {0, 7, 21, 12});
      ASSERT_TRUE(set_up(*ji));
      // After the quarter turn the rows of the picture are columns, so the row count becomes the
      // width.
      const Size size = rotation ? Size{picture_rows, 21} : Size{21, picture_rows};
      const GuardedBuffer buffer(buffer_bytes(format, size));
      const Placement placement{buffer.data(), size, {0, 0, size.width, size.height}, 7};
      place_output(*ji, placement);
      run_to(*ji, 12, 99);
      EXPECT_EQ(buffer.bytes(), expected_buffer(*ji, placement, GuardedBuffer::kDefaultFill));
    }
  }
}

TEST(OutputStage, SkippedRowsAreCountedButNotWritten) {
  const auto ji = make_pass(kYcbcr, luma_sampling(2, 2), XJPEG_GRAY8, {8, 16}, {8, 16});
  ASSERT_TRUE(set_up(*ji));
  const GuardedBuffer buffer(8 * 16);
  place_output(*ji, {buffer.data(), {8, 16}, {0, 0, 8, 16}});
  fill_strip(*ji, 0);
  uint32_t taken = 0;
  // An odd number of rows, so the skip ends in the middle of a pair that shares its chroma.
  DORVJ_SkipRowUpsample(ji.get(), nullptr, &taken, 5);
  EXPECT_EQ(ji->main_buffer.output_scanline, 5);
  ji->options.no_output = true;
  DORVJ_SetupUpsample(ji.get(), nullptr, &taken, 99);
  // The count goes on from the first call: 5 rows skipped and 11 more processed without output
  // make the 16 rows of the strip.
  EXPECT_EQ(taken, 16u);
  EXPECT_EQ(buffer.bytes(), Bytes(buffer.size(), GuardedBuffer::kDefaultFill));
}

TEST(OutputStage, GivesSubsampledChromaALargerTransformInOnePass) {
  // Chroma at half the luma's size gets twice the transform along that side, which spares the
  // upsampling. It is doubled once at most, so 4x1 goes from 2x2 to 4x2, not to 8x2. With a factor
  // of 3, or at a sixteenth, it keeps the transform of the luma.
  const struct {
    Sampling sampling;
    int scale_code;
    IdctFn luma, chroma;
  } cases[] = {
      {luma_sampling(2, 2), kHalfScale, DORVJ_DoIdct_4x4, DORVJ_DoIdct_islow},
      {luma_sampling(2, 1), kHalfScale, DORVJ_DoIdct_4x4, DORVJ_DoIdct_8x4},
      {luma_sampling(1, 2), kQuarterScale, DORVJ_DoIdct_2x2, DORVJ_DoIdct_2x4},
      {luma_sampling(4, 1), kQuarterScale, DORVJ_DoIdct_2x2, DORVJ_DoIdct_4x2},
      {luma_sampling(3, 3), kQuarterScale, DORVJ_DoIdct_2x2, DORVJ_DoIdct_2x2},
      {luma_sampling(2, 2), kSixteenthScale, DORVJ_DoIdct_1x1, DORVJ_DoIdct_1x1},
  };
  for (const auto& c : cases) {
    const auto ji = make_pass(kYcbcr, c.sampling, XJPEG_RGB565, {9, 9}, {9, 9});
    ji->geometry.scale.scale_code = c.scale_code;
    ji->geometry.onepass = true;
    ASSERT_TRUE(set_up(*ji));
    EXPECT_EQ(ji->main_buffer.transform[0].idct, c.luma) << &c - cases;
    EXPECT_EQ(ji->main_buffer.transform[2].idct, c.chroma) << &c - cases;
  }
}

TEST(OutputStage, MutesOnlyChromaAndOnlyOnRequest) {
  for (uint32_t option : {0u, uint32_t{XJPEG_OPTION_CHROMA_RANGE_TABLE}}) {
    const auto ji = make_pass(kYcbcr, luma_sampling(1, 1), XJPEG_RGB565, {9, 9}, {9, 9});
    ji->options.option = option;
    ASSERT_TRUE(set_up(*ji));
    // The pointers are compared, not the entries, because the vector kernels tell the ordinary
    // table from others and an equal copy would be treated as different.
    EXPECT_EQ(ji->main_buffer.transform[0].range_limit, kRangeLimit.data());
    EXPECT_EQ(ji->main_buffer.transform[1].range_limit,
              (option ? kMutedChromaRangeLimit : kRangeLimit).data());
  }
}

TEST(OutputStage, RefusesWhatItCannotWrite) {
  for (PixelFormat format = -1; format < 24; ++format) {
    EXPECT_EQ(is_output_format(format), std::count(kFormats, std::end(kFormats), format) == 1)
        << format;
  }
  // Chroma at two thirds of the luma's width: the ratio is not a whole number, and set-up has to
  // refuse it.
  constexpr Sampling kThreeToTwo{{{3, 1}, {2, 1}, {2, 1}}};
  EXPECT_FALSE(set_up(*make_pass(kYcbcr, kThreeToTwo, XJPEG_RGB565, {9, 9}, {9, 9})));
  EXPECT_FALSE(
      set_up(*make_pass(kUndetermined, luma_sampling(1, 1), XJPEG_RGB565, {9, 9}, {9, 9})));
}

TEST(OutputStage, SetUpFailsWhenAnyAllocationDoes) {
  // The turned RGB pass needs a band to gather rows in, so the two formats take different
  // allocations.
  for (PixelFormat format : {XJPEG_NV21, XJPEG_RGB565}) {
    const auto attempt = [&](const InjectedFault& fault) {
      const auto ji = make_pass(kCmyk, luma_sampling(2, 2), format, {40, 40}, {30, 30});
      if (is_rgb(format)) ji->geometry.rotation = XJPEG_ROTATE_90;
      const bool ready = set_up(*ji);
      // Holds both ways: set-up must report a failed allocation, and must succeed when the fault
      // did not strike.
      EXPECT_EQ(ready, !fault.struck());
    };
    // At least one allocation must have been made to fail, or the test would have shown nothing.
    EXPECT_GT(for_each_fault(Resource::kMemory, attempt, false), 0);
  }
}

TEST(OutputStage, ExpandsGrayRowsThroughATable) {
  const uint8_t table[] = {10, 20, 30};
  // The call starts at input row 1, so row 0 must stay unread; its zeros would come out as 10. The
  // samples 2 and 1 pick 30 and 20 from the table.
  uint8_t skipped[] = {0, 0}, samples[] = {2, 1};
  uint8_t* rows[] = {skipped, samples};
  SampleRows planes[] = {rows};
  const GuardedBuffer pixels(8);
  uint8_t* out_rows[] = {pixels.data()};
  ycc_rgb_convert_internal(2, table, planes, 1, out_rows, 1);
  EXPECT_EQ(pixels.bytes(), (Bytes{30, 30, 30, 255, 20, 20, 20, 255}));
}

}  // namespace
}  // namespace xjpeg::testing
