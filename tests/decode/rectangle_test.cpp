// One rule: a rectangle is the crop of the whole decode, with a region map and without.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "decode/expected.h"
#include "decoder/control/setup/geometry.h"
#include "decoder/entropy/sequential_block.h"
#include "decoder/frontend/dec_record.h"
#include "platform/arithmetic.h"
#include "support/jpeg_surgery.h"
#include "support/reference_decoder.h"

namespace xjpeg::testing {
namespace {

// More than 16 MCUs wide at any sampling that has a map, so that rows are entered in the middle.
constexpr Size kSize{421, 75};

std::vector<Rect> rectangles_in(Size size, Random& random) {
  std::vector<Rect> rects{{0, 0, size.width, size.height},
                          {size.width - 1, size.height - 1, 1, 1},
                          {0, size.height - 1, size.width, 1},
                          {size.width - 1, 0, 1, size.height}};
  while (rects.size() < 8) {
    const int x = random.between(0, size.width - 1), y = random.between(0, size.height - 1);
    rects.push_back({x, y, random.between(1, size.width - x), random.between(1, size.height - y)});
  }
  return rects;
}

::testing::Message describe(Size size, Rect r) {
  return ::testing::Message() << r.width << "x" << r.height << "+" << r.x << "+" << r.y << " of "
                              << size.width << "x" << size.height;
}

// Compares all of an RGB picture, and the luma of any other.
bool is_crop(const std::optional<Bytes>& part, const Bytes& whole, PixelFormat format, Size size,
             Rect rect) {
  const Bytes expected = crop(whole, size.width, std::max(1, rgb_pixel_bytes(format)), rect);
  return part && std::equal(expected.begin(), expected.end(), part->begin());
}

constexpr PixelFormat kFormats[] = {XJPEG_RGBA8888, XJPEG_RGB565, XJPEG_ARGB8888, XJPEG_GRAY8,
                                    XJPEG_I420,     XJPEG_NV21,   XJPEG_I440};

// Exact scales, resampled ones (to under 100 pixels, which samples differently), and an
// enlargement.
constexpr Size kWholeEighth{53, 9};
constexpr Size kWholeSizes[] = {kSize,     {211, 38}, {105, 19}, kWholeEighth,
                                {300, 50}, {90, 30},  {450, 90}};

TEST(Rectangle, IsTheCropOfTheWholeDecode) {
  Random random;
  for (const auto& [name, options] : file_kinds(kSize)) {
    const Bytes jpeg = make_jpeg(options);
    for (Size size : kWholeSizes) {
      const PixelFormat format = kFormats[random.between(0, std::size(kFormats) - 1)];
      const Rotation turn = is_rgb(format) ? XJPEG_ROTATE_90 * random.between(0, 3) : 0;
      if (turn & XJPEG_ROTATE_90) size = size.transposed();
      Record record(jpeg, format, XJPEG_FIT_STRETCH | turn, kInputKinds[random.between(0, 3)]);
      const Bytes whole = record.decode(size).value();
      // Below 1/4 a progressive frame has no rectangle; see RefusesAProgressiveFrameBelowAQuarter.
      const bool refused = name.starts_with("progressive") &&
                           (size == kWholeEighth || size == kWholeEighth.transposed());
      for (const Rect rect : rectangles_in(size, random)) {
        record.select(rect);
        const auto part = record.decode(size);
        EXPECT_TRUE(refused ? !part : is_crop(part, whole, format, size, rect))
            << name << ", format " << format << ", rotation " << turn << ", "
            << describe(size, rect);
      }
    }
  }
}

TEST(Region, IsTheCropOfTheWholeDecode) {
  Random random;
  for (const auto& [name, options] : file_kinds(kSize)) {
    const Bytes jpeg = make_jpeg(options);
    const Record record(jpeg, XJPEG_RGBA8888, XJPEG_OPTION_REGION_MAP | XJPEG_FIT_STRETCH,
                        random.between(0, 1) ? InputKind::kMemory : InputKind::kPath);
    ASSERT_EQ(TOVEKDORV_ScanHuffmanInfo(record.get()), options.sampling[0].h <= 3) << name;
    if (options.sampling[0].h > 3) continue;

    for (const int sample : {1, 2, 3, 4, 8, 16, 32, 64}) {
      const Size size{divide_nearest(kSize.width, sample), divide_nearest(kSize.height, sample)};
      // The decode of the map's owner is the only whole one below 1/8, and the only one that has
      // the region's kernel for a progressive frame at 1/2.
      const bool same_kernels =
          sample <= 8 && !(name.starts_with("progressive") && (sample == 2 || sample == 3));
      if (!same_kernels && (sample <= 8 || !has_coarse_luma(options))) {
        record->out_format = XJPEG_RGBA8888;
        const Bytes anchor =
            sample > 8 ? box_filtered(expected_rgba(jpeg, options.color), size).pixels
                       : Record(jpeg, XJPEG_RGBA8888, XJPEG_FIT_STRETCH).decode(size).value();
        // Without a twin it is near the plain decode, or below 1/8 near the box filter: nearer
        // than a picture one pixel out of place at 1/16 and 1/32.
        EXPECT_LT(mean_difference(record.decode(size).value(), anchor), sample > 8 ? 6 : 1.5)
            << name << " at 1/" << sample;
      }
      const PixelFormat format = record->out_format =
          kFormats[random.between(0, std::size(kFormats) - 1)];
      const Bytes own = record.decode(size).value();
      const Bytes plain = Record(jpeg, format, XJPEG_FIT_STRETCH).decode(size).value();
      EXPECT_TRUE(!same_kernels || own == plain) << name << " at 1/" << sample;
      for (const Rect rect : rectangles_in(size, random)) {
        EXPECT_TRUE(is_crop(record.decode_region(size, rect, sample), own, format, size, rect))
            << name << ", format " << format << ", " << describe(size, rect);
      }
    }
  }
}

TEST(Region, ProgressiveHalfScaleDiffersOnlyByItsKernel) {
  const Bytes jpeg = make_jpeg({.width = 128, .height = 96, .sampling = k420, .progressive = true});
  const Record record(jpeg, XJPEG_RGBA8888, XJPEG_OPTION_REGION_MAP);
  EXPECT_LT(mean_difference(record.decode({64, 48}).value(), Record(jpeg).decode({64, 48}).value()),
            1.5);
}

TEST(Region, HasMapsForThirtyScansOfTallComponents) {
  JpegOptions options{
      .width = 150, .height = 50, .color = FixtureColor::kGray, .sampling = {{{1, 3}}}};
  options.scans = {{{0}, 0, 0}};
  for (int k = 1; k < 30; ++k) options.scans.push_back({{0}, k, k < 29 ? k : 63});
  const Bytes jpeg = make_jpeg(options);
  const Record record(jpeg, XJPEG_RGBA8888, XJPEG_OPTION_REGION_MAP);
  ASSERT_EQ(TOVEKDORV_ScanHuffmanInfo(record.get()), 1);
  const Rect rect{131, 27, 19, 23};
  EXPECT_TRUE(record.decode_region({150, 50}, rect, 1) ==
              crop(expected_rgba(jpeg, options.color).pixels, 150, 4, rect));
}

// Only the MCU that a tile enters from the map takes any DC term; the plain eighth, and a tile that
// passes over the term, test it.
TEST(Region, AnEighthEntersARowAtAnyDcTerm) {
  const DcTerm terms[] = {{15, 1, 1000}, {16, 1, kMaxDcValue + 53}, {17, 1, 1000}};
  const Bytes jpeg = with_dc_terms(make_jpeg({.width = 256, .height = 256}), terms);
  const Size eighth{32, 32};
  ASSERT_TRUE(Record(jpeg).decode({256, 256}));
  EXPECT_FALSE(Record(jpeg).decode(eighth));
  const Record record(jpeg, XJPEG_RGBA8888, XJPEG_OPTION_REGION_MAP);
  ASSERT_EQ(TOVEKDORV_ScanHuffmanInfo(record.get()), 1);
  const Rect entering{16, 0, 16, 2};
  EXPECT_TRUE(record.decode_region(eighth, entering, 8) ==
              crop(reference_decode(jpeg, {.scale_eighths = 1}).pixels, eighth.width, 4, entering));
  EXPECT_FALSE(record.decode_region(eighth, Rect{8, 0, 16, 2}, 8));
}

TEST(Region, ClipsAtThePicturesEdgeAndRefusesWhatLiesOutside) {
  const Bytes jpeg = make_jpeg({.sampling = k420});
  const Record record(jpeg, XJPEG_GRAY8, XJPEG_OPTION_REGION_MAP);
  const Bytes whole = record.decode({64, 48}).value();
  Bytes expected(4 * 3, GuardedBuffer::kDefaultFill);
  std::copy_n(&whole[47 * 64 + 62], 2, expected.begin());
  EXPECT_TRUE(record.decode_region({64, 48}, {62, 47, 4, 3}, 1) == expected);
  for (const Rect rect : {Rect{64, 0, 4, 4},
                          {0, 48, 4, 4},
                          {-1, 0, 4, 4},
                          {0, 0, 0, 4},
                          {INT32_MAX, INT32_MAX, 4, 4}}) {
    EXPECT_FALSE(record.decode_region({64, 48}, rect, 1)) << describe(Size{64, 48}, rect);
  }
}

TEST(Region, NeedsAMapAndGetsOneAttemptAtIt) {
  const Bytes jpeg = make_jpeg({.width = 64, .height = 200});
  const Rect rect{0, 0, 8, 8};
  EXPECT_EQ(TOVEKDORV_ScanHuffmanInfo(Record(jpeg).get()), 0) << "without the option";

  const Record record(jpeg, XJPEG_RGBA8888, XJPEG_OPTION_REGION_MAP);
  EXPECT_FALSE(record.decode_region({64, 200}, rect, 1));
  EXPECT_EQ(TOVEKDORV_ScanHuffmanInfo(record.get()), 1);
  EXPECT_EQ(TOVEKDORV_ScanHuffmanInfo(record.get()), 0);
  EXPECT_TRUE(record.decode_region({64, 200}, rect, 1));

  const Record cut(truncated(jpeg, jpeg.size() / 2), XJPEG_RGBA8888, XJPEG_OPTION_REGION_MAP);
  const Record cancelled(jpeg, XJPEG_RGBA8888, XJPEG_OPTION_REGION_MAP);
  cancelled->cancel = XJPEG_CANCELLED;
  for (const Record* failed : {&cut, &cancelled}) {
    EXPECT_EQ(TOVEKDORV_ScanHuffmanInfo(failed->get()), 0);
    EXPECT_FALSE(failed->decode_region({64, 200}, rect, 1));
    EXPECT_FALSE(failed->decode({64, 200}));
  }
}

// A cancel stored in the record, as a C caller and RegionMapCancel do, or passed on to its children
// as DecodeCancel does.
using Canceller = void (*)(DecInfo& info);
constexpr Canceller kCancellers[] = {
    [](DecInfo& info) { store_shared(info.cancel, XJPEG_CANCELLED); }, cancel_decode};

using TileDecoder = decltype(TOVEKDORV_DecodeRegion);

constexpr TileDecoder* kTileDecoders[] = {TOVEKDORV_DecodeRegion, TOVEKDORV_PDecodeRegion,
                                          TOVEKDORV_P2DecodeRegion};

// The rectangle spans several strips, between which the cancel word is tested, and is tall enough
// for the threaded forms to split.
constexpr Size kTiled{64, 160};
constexpr Rect kTile{5, 3, 40, 120};

std::optional<Bytes> tile_by(const Record& record, TileDecoder* decode) {
  return record.into(kTile.size(), [&](uint8_t* out) {
    return decode(record.get(), out, kTiled.width, kTiled.height, kTile.x, kTile.y, kTile.width,
                  kTile.height, 1);
  });
}

// The region decoder's set-up names no reason when it fails, but for memory, while a crop's set-up
// does. The rectangle lies wholly outside the picture.
TEST(Region, ATileThatCannotBeSetUpLeavesNoCode) {
  constexpr Size kPicture{64, 48};
  constexpr Rect kOutside{kPicture.width, 0, 4, 4};
  for (const bool progressive : {false, true}) {
    const Bytes jpeg = make_jpeg({.progressive = progressive});
    const Record record(jpeg, XJPEG_RGBA8888, XJPEG_OPTION_REGION_MAP);
    ASSERT_EQ(TOVEKDORV_ScanHuffmanInfo(record.get()), 1);
    for (TileDecoder* const& decode : kTileDecoders) {
      gTOVEKDORV_Error = XJPEG_ERROR_NOT_JPEG;  // to be cleared
      EXPECT_FALSE(record.into(kOutside.size(), [&](uint8_t* out) {
        return decode(record.get(), out, kPicture.width, kPicture.height, kOutside.x, kOutside.y,
                      kOutside.width, kOutside.height, 1);
      }));
      EXPECT_EQ(gTOVEKDORV_Error, XJPEG_ERROR_NONE)
          << "progressive " << progressive << ", decoder " << &decode - kTileDecoders;
    }
    Record crop(jpeg);
    crop.select(kOutside);
    EXPECT_FALSE(crop.decode(kPicture));
    EXPECT_EQ(gTOVEKDORV_Error, XJPEG_ERROR_DECODE_FAILED) << "progressive " << progressive;
  }
}

// Neither a record without the option nor one whose map was never built gives a tile, from any
// form, and each is left as it was: it builds its map, then gives tiles and the whole picture.
TEST(Region, ARecordWithoutAMapGivesNoTileAndStaysUsable) {
  for (const bool progressive : {false, true}) {
    const Bytes jpeg = make_jpeg({.width = kTiled.width,
                                  .height = kTiled.height,
                                  .sampling = k420,
                                  .progressive = progressive});
    const Bytes whole = expected_rgba(jpeg, FixtureColor::kYCbCr).pixels;
    for (const DecOption option : {DecOption{0}, DecOption{XJPEG_OPTION_REGION_MAP}}) {
      SCOPED_TRACE(::testing::Message() << "progressive " << progressive << ", option " << option);
      const Record record(jpeg, XJPEG_RGBA8888, option);
      for (TileDecoder* decode : kTileDecoders) EXPECT_FALSE(tile_by(record, decode));
      const DecInfoPtr child(TOVEKDORV_CreateRegionDecoderInstance(record.get(), kTile.x, kTile.y,
                                                                   kTile.width, kTile.height, 1));
      EXPECT_FALSE(record.into(kTile.size(), [&](uint8_t* out) {
        return TOVEKDORV_DecodeRegionBase(child.get(), out, kTiled.width, kTiled.height);
      }));
      EXPECT_EQ(record->kept_jpeg_info, nullptr);

      TOVEKDORV_SetDecOption(record.get(), XJPEG_OPTION_REGION_MAP);
      ASSERT_EQ(TOVEKDORV_ScanHuffmanInfo(record.get()), 1);
      for (TileDecoder* decode : kTileDecoders) {
        EXPECT_TRUE(tile_by(record, decode) == crop(whole, kTiled.width, 4, kTile));
      }
      EXPECT_TRUE(record.decode(kTiled) == whole);
    }
  }
}

// It ends the tile under way, or the next one if none is, and the tiles after that decode.
TEST(Region, ACancelEndsOneTile) {
  static Canceller cancel_while_decoding;
  const Size size = kTiled;
  const Rect rect = kTile;
  for (const bool progressive : {false, true}) {
    const Bytes jpeg = make_jpeg(
        {.width = size.width, .height = size.height, .sampling = k420, .progressive = progressive});
    const Bytes expected = crop(expected_rgba(jpeg, FixtureColor::kYCbCr).pixels, 64, 4, rect);
    const Record record(jpeg, XJPEG_RGBA8888, XJPEG_OPTION_REGION_MAP);
    ASSERT_EQ(TOVEKDORV_ScanHuffmanInfo(record.get()), 1);
    for (const Canceller& cancel : kCancellers) {
      cancel(*record.get());
      EXPECT_FALSE(record.decode(size)) << "the whole picture from the map";
      for (TileDecoder* decode : kTileDecoders) {
        SCOPED_TRACE(::testing::Message()
                     << "progressive " << progressive << ", canceller " << &cancel - kCancellers);
        cancel(*record.get());
        EXPECT_FALSE(tile_by(record, decode)) << "the next tile";
        EXPECT_TRUE(tile_by(record, decode) == expected);
      }

      const DecInfoPtr tile(TOVEKDORV_CreateRegionDecoderInstance(record.get(), rect.x, rect.y,
                                                                  rect.width, rect.height, 1));
      cancel_while_decoding = cancel;
      tile->check_fn = [](DecInfo* info, uint32_t) -> uint32_t {
        cancel_while_decoding(*info->parent);
        return 1;
      };
      EXPECT_FALSE(record.into(rect.size(), [&](uint8_t* out) {
        return TOVEKDORV_DecodeRegionBase(tile.get(), out, size.width, size.height);
      })) << "the tile under way";
      EXPECT_TRUE(tile_by(record, TOVEKDORV_DecodeRegion) == expected);
    }
  }
}

TEST(Region, AMapThatIsReleasedIsBuiltAgain) {
  const Bytes jpeg = make_jpeg({.width = 64, .height = 200});
  const Record record(jpeg, XJPEG_RGBA8888, XJPEG_OPTION_REGION_MAP);
  const auto whole = Record(jpeg).decode({64, 200});
  ASSERT_TRUE(whole);
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(record.decode({64, 200}) == whole) << round;
    const Rect rect{8, 40, 16, 24};
    EXPECT_TRUE(record.decode_region({64, 200}, rect, 1) == crop(*whole, 64, 4, rect)) << round;
    EXPECT_EQ(TOVEKDORV_DestroyJpegInfo(record.get()), 1u);
  }
}

// Near the bottom, where data that merely ends would be tolerated.
TEST(Region, FailsWhenTheFileHasShrunkSinceItsMapWasBuilt) {
  const Record record(make_jpeg(), XJPEG_RGBA8888, XJPEG_OPTION_REGION_MAP, InputKind::kPath);
  ASSERT_EQ(TOVEKDORV_ScanHuffmanInfo(record.get()), 1);
  ASSERT_EQ(truncate(record->io->path_copy, 700), 0);
  EXPECT_FALSE(record.decode_region({64, 48}, {0, 44, 8, 4}, 1));
}

TEST(Region, ChildrenOfOneParentRunAtOnce) {
  for (const bool progressive : {false, true}) {
    const Bytes jpeg = make_jpeg({.width = kSize.width,
                                  .height = kSize.height,
                                  .sampling = k420,
                                  .progressive = progressive});
    const Bytes whole = expected_rgba(jpeg, FixtureColor::kYCbCr).pixels;
    const Record record(jpeg, XJPEG_RGBA8888, XJPEG_OPTION_REGION_MAP, InputKind::kPath);
    ASSERT_EQ(TOVEKDORV_ScanHuffmanInfo(record.get()), 1);
    std::vector<std::jthread> threads;
    for (uint32_t seed = 1; seed <= 4; ++seed) {
      threads.emplace_back([&, seed] {
        Random random(seed);
        for (const Rect rect : rectangles_in(kSize, random)) {
          EXPECT_TRUE(record.decode_region(kSize, rect, 1) == crop(whole, kSize.width, 4, rect));
        }
      });
    }
  }
}

// Skipping, jumping to restart markers and snapshots must all meet damage as the plain decoder
// does.
TEST(Rectangle, IsTheCropOfADamagedFileToo) {
  Random random(3);
  const JpegOptions variants[] = {{},
                                  {.restart_interval = 2},
                                  {.restart_rows = 1},
                                  {.progressive = true, .scan_restart_intervals = {0, 9}}};
  for (JpegOptions options : variants) {
    options.width = kSize.width, options.height = kSize.height, options.sampling = k420;
    const Bytes sound = make_jpeg(options);
    const int data = static_cast<int>(segment_end(sound, find_markers(sound, 0xDA)[0]));
    int decoded = 0;
    for (int round = 0; round < 30; ++round) {
      Bytes jpeg = sound;
      const int at = random.between(data, static_cast<int>(jpeg.size()) - 8);
      const Bytes patches[] = {
          make_noise(3, round), {0xFF, 0xFF, 0xFF, 0x00}, {0xFF, uint8_t(0xD0 + round % 8)}};
      std::ranges::copy(patches[round % 3], jpeg.begin() + at);
      Record record(jpeg);
      const auto whole = record.decode(kSize);
      if (!whole) continue;
      ++decoded;
      const Record mapped(jpeg, XJPEG_RGBA8888, XJPEG_OPTION_REGION_MAP);
      TOVEKDORV_ScanHuffmanInfo(mapped.get());
      const Rect rect{270, 35, 100, 40};
      record.select(rect);
      EXPECT_TRUE(is_crop(record.decode(kSize), *whole, XJPEG_RGBA8888, kSize, rect)) << round;
      EXPECT_TRUE(
          is_crop(mapped.decode_region(kSize, rect, 1), *whole, XJPEG_RGBA8888, kSize, rect))
          << round;
    }
    EXPECT_GT(decoded, 10);
  }
}

// At 1/8 the whole decode of a lone DC scan keeps no coefficients, and a tile's does. The
// file ends in the last row of MCUs, which has few enough rows to be forgiven.
TEST(Rectangle, IsTheCropOfAFileThatEndsInsideItsDcScan) {
  constexpr Size kEighth{8, 5};
  constexpr int kBytesBeforeItsEnd = 3;
  const Bytes jpeg =
      make_jpeg({.height = 8 * kEighth.height, .sampling = k420, .progressive = true});
  const auto data = jpeg.begin() + segment_end(jpeg, find_markers(jpeg, 0xDA)[0]);
  const auto end = std::adjacent_find(
      data, jpeg.end(), [](uint8_t first, uint8_t second) { return first == 0xFF && second != 0; });
  const Bytes cut = truncated(jpeg, end - jpeg.begin() - kBytesBeforeItsEnd);
  const Bytes whole = Record(cut).decode(kEighth).value();
  const Record record(cut, XJPEG_RGBA8888, XJPEG_OPTION_REGION_MAP);
  ASSERT_EQ(TOVEKDORV_ScanHuffmanInfo(record.get()), 1);
  EXPECT_TRUE(record.decode_region(kEighth, {0, 0, kEighth.width, kEighth.height}, 8) == whole);
}

// A progressive frame begins with its scan of DC terms, which the rectangle decoders do not take
// at 1/8 and below. A tile from the map at 1/8 is the crop of the whole all the same.
TEST(Rectangle, RefusesAProgressiveFrameBelowAQuarter) {
  constexpr Size kPicture{64, 48};
  const Bytes jpeg = make_jpeg({.sampling = k420, .progressive = true});
  const Record mapped(jpeg, XJPEG_RGBA8888, XJPEG_OPTION_REGION_MAP);
  ASSERT_EQ(TOVEKDORV_ScanHuffmanInfo(mapped.get()), 1);
  for (const int sample : {1, 2, 4, 8, 16, 32}) {
    const Size size = sampled_size(kPicture, sample);
    const Rect rect{1, 1, size.width - 1, size.height - 1};
    Record record(jpeg);
    const Bytes whole = record.decode(size).value();
    record.select(rect);
    const auto part = record.decode(size);
    EXPECT_TRUE(sample >= 8 ? !part : is_crop(part, whole, XJPEG_RGBA8888, size, rect)) << sample;
    if (sample == 8) {
      EXPECT_TRUE(
          is_crop(mapped.decode_region(size, rect, sample), whole, XJPEG_RGBA8888, size, rect));
    }
  }
}

}  // namespace
}  // namespace xjpeg::testing
