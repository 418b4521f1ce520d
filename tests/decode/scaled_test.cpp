// Decoding to other sizes: DCT scales, decode modes, fit policies, orientation and thumbnails.
#include <gtest/gtest.h>

#include <cmath>

#include "decode/expected.h"
#include "platform/arithmetic.h"
#include "support/jpeg_surgery.h"
#include "support/reference_decoder.h"
#include "support/segment_builder.h"

namespace xjpeg::testing {
namespace {

// Ramps, so that a picture that is out of place by one output pixel is far from its box filter.
Picture ramps(Size size, FixtureColor color) {
  // Depends on the order of the enumerators: every colour from kCmyk on gets four channels.
  const int channels = color == FixtureColor::kGray ? 1 : color >= FixtureColor::kCmyk ? 4 : 3;
  Picture picture{size.width, size.height, channels, Bytes(size.width * size.height * channels)};
  // A triangle wave between 30 and 230. With a period of 100, position 0 gives 230, 50 gives 30
  // and 75 gives 130. The period is half a side of the picture, so a side below 2 would divide by
  // zero.
  const auto wave = [](int at, int period) {
    return 30 + std::abs(at % period * 400 / period - 200);
  };
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      // The mean of two waves stays within 30 to 230. The first channel gains at most 19 towards
      // the right edge, which makes 249 the highest value, so the cast to a byte cannot wrap. The
      // tilt also tells the left half from the right, where the wave repeats.
      const int shade = (wave(x, size.width / 2) + wave(y, size.height / 2)) / 2;
      for (int c = 0; c < channels; ++c) {
        picture.at(x, y)[c] =
            static_cast<uint8_t>(c == 3 ? 250 : shade + (c == 0) * 20 * x / size.width);
      }
    }
  }
  return picture;
}

// The first argument sets the length. A shorter second one makes at() throw, while extra bytes at
// the end of a longer one go unnoticed.
int largest_difference(const Bytes& a, const Bytes& b) {
  int largest = 0;
  for (size_t i = 0; i < a.size(); ++i) largest = std::max(largest, std::abs(a[i] - b.at(i)));
  return largest;
}

Size divided(Size size, int by) {
  return {divide_nearest(size.width, by), divide_nearest(size.height, by)};
}

TEST(Scaled, EveryScaleShowsThePicture) {
  // Both sides divide by 8 without a remainder, giving 100x68, 50x34 and 25x17, so no output pixel
  // stands for a partial cell at the edge.
  const Size size{200, 136};
  for (const auto& [name, options] : file_kinds(size)) {
    const Bytes jpeg = make_jpeg(ramps(size, options.color), options);
    const Picture full = expected_rgba(jpeg, options.color);
    for (const int by : {2, 4, 8}) {
      if (by == 8 && has_coarse_luma(options)) continue;
      const auto ours = Record(jpeg).decode(divided(size, by));
      ASSERT_TRUE(ours) << name << " at 1/" << by;
      const Bytes expected = box_filtered(full, divided(size, by)).pixels;
      // Two bounds for two kinds of error: the mean catches a slight shift of the whole picture,
      // the largest difference a few wrong pixels that the mean would hide.
      EXPECT_LT(mean_difference(*ours, expected), 1.5) << name << " at 1/" << by;
      EXPECT_LE(largest_difference(*ours, expected), 8) << name << " at 1/" << by;
    }
  }
}

TEST(Scaled, AnEighthOfFullChromaIsTheReferences) {
  // Byte for byte, with no tolerance: 25x17 is exactly an eighth of 200x136, so the output of the
  // scaled transform needs no resampling that could differ from the reference.
  const Bytes jpeg = make_jpeg({.width = 200, .height = 136, .restart_interval = 9});
  EXPECT_TRUE(Record(jpeg).decode({25, 17}) == reference_decode(jpeg, {.scale_eighths = 1}).pixels);
}

// Only a region decoder goes below 1/8. The last strip and the last cell are incomplete.
TEST(Scaled, ScalesBelowAnEighthShowThePicture) {
  // 7 * 64 by 5 * 64, so the three sizes come out whole: 28x20, 14x10 and 7x5.
  const Size size{448, 320};
  for (const auto& [name, options] : file_kinds(size)) {
    if (options.sampling[0].h > 3 || has_coarse_luma(options)) continue;
    const Bytes jpeg = make_jpeg(ramps(size, options.color), options);
    const Picture full = expected_rgba(jpeg, options.color);
    // One record serves the three sizes in turn, so each later decode also runs on what the
    // earlier ones left.
    const Record record(jpeg, XJPEG_RGBA8888, XJPEG_OPTION_REGION_MAP);
    for (const int by : {16, 32, 64}) {
      const auto ours = record.decode(divided(size, by));
      ASSERT_TRUE(ours) << name << " at 1/" << by;
      EXPECT_LE(largest_difference(*ours, box_filtered(full, divided(size, by)).pixels), 10)
          << name << " at 1/" << by;
    }
  }
}

// The share of the output pixels that copy one of the four source pixels nearest their centre.
double share_of_nearest(const Bytes& out, Size size, const Picture& source) {
  int copies = 0;
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      // Maps the centre of an output pixel to source coordinates in which sample centres are whole
      // numbers. From 160 to 100 columns, x = 0 gives 0.5 * 1.6 - 0.5 = 0.3, between samples 0 and
      // 1. This holds for reductions; in an enlargement the first centre would fall below 0 and
      // the lookup would leave the picture.
      const double column = (x + 0.5) * source.width / size.width - 0.5;
      const double row = (y + 0.5) * source.height / size.height - 0.5;
      bool copy = false;
      // Where a centre falls right on a sample, floor and ceil name the same one and the pixel is
      // merely compared twice.
      for (const double sy : {std::floor(row), std::ceil(row)}) {
        for (const double sx : {std::floor(column), std::ceil(column)}) {
          const uint8_t* pixel = source.at(static_cast<int>(sx), static_cast<int>(sy));
          // Compares four bytes, so both the output and the source must have four channels.
          copy |= std::equal(pixel, pixel + 4, &out[4 * (y * size.width + x)]);
        }
      }
      copies += copy;
    }
  }
  return static_cast<double>(copies) / (size.width * size.height);
}

// Icons up to 99 pixels a side, and in the nearest mode any picture that keeps 7/12 of the decoded
// size, take the nearest sample; the others the mean of four, which in noise seldom copies a sample
// everywhere.
TEST(Scaled, NearestSamplesServeIconsAndMildReductions) {
  // The cases sit on both sides of each limit, one dimension at a time: 99 against 100 pixels, and
  // 140 against 139, as 240 * 7 / 12 = 140. One side beyond its limit is enough to lose the
  // nearest sample.
  const struct {
    int side;  // of the square picture, which decodes at full size
    Size target;
    DecMode mode;
    bool nearest;
  } cases[] = {
      {160, {99, 99}, XJPEG_MODE_DEFAULT, true},    {160, {100, 99}, XJPEG_MODE_DEFAULT, false},
      {160, {99, 100}, XJPEG_MODE_DEFAULT, false},  {240, {140, 140}, XJPEG_MODE_NEAREST, true},
      {240, {139, 140}, XJPEG_MODE_NEAREST, false}, {240, {140, 139}, XJPEG_MODE_NEAREST, false},
      {240, {140, 140}, XJPEG_MODE_DEFAULT, false},
  };
  for (const auto& c : cases) {
    const Bytes jpeg = make_jpeg(Picture{c.side, c.side, 3, make_noise(c.side * c.side * 3)}, {});
    // Taken from the decoder itself at full size, so that the copies are judged against the very
    // samples that were resampled and not against another decoder's rounding.
    const Picture source{c.side, c.side, 4, Record(jpeg).decode({c.side, c.side}).value()};
    // The decode that keeps its mode, and that takes the target as it is.
    const Record record(jpeg, XJPEG_RGBA8888, XJPEG_OPTION_REGION_MAP | XJPEG_FIT_STRETCH);
    TOVEKDORV_SetDecMode(record.get(), c.mode);
    const double share = share_of_nearest(record.decode(c.target).value(), c.target, source);
    EXPECT_EQ(share > 0.99, c.nearest) << c.target.width << 'x' << c.target.height << " of "
                                       << c.side << ", mode " << c.mode << ": " << share;
  }
}

// The first step fills in out_width and out_height, so they can be read only after it. The result
// is empty if either step fails, and the callers that expect a failure do not learn which one it
// was.
std::optional<Bytes> decode_in_two_steps(const Record& record, int sample_size) {
  if (!TOVEKDORV_SkiaInitializeJPEG(record.get(), sample_size)) return {};
  return record.into({record->out_width, record->out_height}, [&](uint8_t* out) {
    return TOVEKDORV_SkiaDecodeJPEG(record.get(), out, sample_size);
  });
}

// The modes reach 3/8 and 1/16; the frame has an odd number of MCUs each way.
TEST(TwoSteps, EveryModeFillsTheAnnouncedSizeWithThePicture) {
  // 1032 is 129 MCUs of 8 samples, or 64.5 of 16, which round up to 65. Its half is 516 and its
  // eighth 129.
  const Size size{1032, 1032};
  const JpegOptions variants[] = {
      {.sampling = k420},
      {.sampling = k422},
      {},
      {.color = FixtureColor::kGray},
      {.sampling = k420, .progressive = true},
      {.sampling = k420, .progressive = true, .scans = separate_dc_script(3)}};
  for (const JpegOptions& options : variants) {
    const Bytes jpeg = make_jpeg(ramps(size, options.color), options);
    const Picture full = expected_rgba(jpeg, options.color);
    for (const int by : {2, 8}) {
      const Bytes expected = box_filtered(full, divided(size, by)).pixels;
      // The same file without a mode. It serves below to tell whether a mode changed the output at
      // all, and which tolerance applies.
      const auto plain = decode_in_two_steps(Record(jpeg), by);
      for (const DecMode mode : {XJPEG_MODE_SMALLER, XJPEG_MODE_SMALLEST, XJPEG_MODE_EIGHTH}) {
        SCOPED_TRACE(::testing::Message()
                     << "variant " << &options - variants << " at 1/" << by << ", mode " << mode);
        const Record record(jpeg);
        // Set ahead of the first step, because that is where the size is announced.
        TOVEKDORV_SetDecMode(record.get(), mode);
        const auto ours = decode_in_two_steps(record, by);
        ASSERT_TRUE(ours);
        // A mode that changes the scale resamples, and at 1/16 the ramps move over two samples.
        EXPECT_LE(largest_difference(*ours, expected), ours == plain ? 8 : 18);
        // Equal output passes for progressive files and for the eighth mode at 1/8. Everywhere
        // else a mode that is silently ignored would meet the picture tolerance, so a difference
        // from the plain decode is demanded as well.
        if (!options.progressive && (by == 2 || mode != XJPEG_MODE_EIGHTH)) {
          EXPECT_FALSE(ours == plain) << "the mode had no effect";
        }
      }
    }
  }
}

TEST(TwoSteps, AnnouncesARoundedSizeAndServesOnce) {
  // 101 / 4 = 25.25 and 99 / 4 = 24.75 both round to 25. Cutting off would announce 24 rows and
  // rounding up 26 columns.
  const Bytes jpeg = make_jpeg({.width = 101, .height = 99});
  const Record record(jpeg);
  TOVEKDORV_SetDecMode(record.get(), XJPEG_MODE_EIGHTH);  // ignored for so small a picture
  EXPECT_TRUE(decode_in_two_steps(record, 4) == Record(jpeg).decode({25, 25}));
  // A single byte is enough, since both calls that get it have to return before they store a
  // pixel.
  uint8_t pixel;
  EXPECT_EQ(TOVEKDORV_SkiaDecodeJPEG(record.get(), &pixel, 4), 0);

  ASSERT_EQ(TOVEKDORV_SkiaInitializeJPEG(record.get(), 4), 1);
  EXPECT_EQ(DORVJ_GetMcuHeight(record.get()), 8);
  // Cancelled between the steps: the second one must report the cancel code, not the plain 0 of a
  // failure.
  record->cancel = XJPEG_CANCELLED;
  EXPECT_EQ(TOVEKDORV_SkiaDecodeJPEG(record.get(), &pixel, 4), XJPEG_CANCELLED);
}

TEST(TwoSteps, HalfAPictureCountsAsSuccess) {
  // Noise spreads the compressed bytes evenly over the rows, so the share of the file that is kept
  // is about the share of rows that can be decoded: 60% is some 240 of the 400 rows, 40% some 160.
  // The limit of one half lies between them.
  const Bytes jpeg = make_jpeg(Picture{64, 400, 3, make_noise(64 * 400 * 3)}, {});
  EXPECT_TRUE(decode_in_two_steps(Record(truncated(jpeg, jpeg.size() * 6 / 10)), 1));
  EXPECT_FALSE(decode_in_two_steps(Record(truncated(jpeg, jpeg.size() * 4 / 10)), 1));

  const Bytes progressive = make_jpeg({.height = 400, .progressive = true});
  // Nearly the whole file is there, and still it fails: the allowance for half a picture does not
  // extend to progressive frames.
  const Record record(truncated(progressive, progressive.size() * 98 / 100));
  EXPECT_FALSE(decode_in_two_steps(record, 1)) << "not of a progressive frame";
  EXPECT_EQ(gTOVEKDORV_Error, XJPEG_ERROR_DECODE_FAILED);
}

TEST(TwoSteps, TheOptionsOfTheSecondStepHoldAlsoForHalfAPicture) {
  const Bytes jpeg = make_jpeg(Picture{80, 80, 3, make_noise(80 * 80 * 3)}, {});
  const Record record(truncated(jpeg, jpeg.size() * 7 / 10));
  ASSERT_EQ(TOVEKDORV_SkiaInitializeJPEG(record.get(), 1), 1);
  // Changed between the steps, after the size was announced. The picture is square, so the turn
  // leaves that size valid.
  TOVEKDORV_SetDecOption(record.get(), XJPEG_ROTATE_270);
  const auto half = record.into(
      {80, 80}, [&](uint8_t* out) { return TOVEKDORV_SkiaDecodeJPEG(record.get(), out, 1); });
  const auto whole = Record(jpeg, XJPEG_RGBA8888, XJPEG_ROTATE_270).decode({80, 80});
  // A turn by 270 degrees puts the top rows of the picture into the left columns. About 70% of 80
  // rows, or 56, survive the cut; comparing 48 columns stays clear of the rows around the break.
  const Rect decoded{0, 0, 48, 80};
  EXPECT_TRUE(crop(half.value(), 80, 4, decoded) == crop(whole.value(), 80, 4, decoded));
}

TEST(TwoSteps, RefusesAFormatThatNothingStores) {
  const Record record(make_jpeg(), XJPEG_RGB888);
  EXPECT_FALSE(decode_in_two_steps(record, 1));
  EXPECT_EQ(gTOVEKDORV_Error, XJPEG_ERROR_DECODE_FAILED);
}

TEST(TwoSteps, ATurnedHalfPictureKeepsItsLastRows) {
  const Bytes whole = make_jpeg(Picture{128, 128, 3, make_noise(128 * 128 * 3)}, {});
  // Leaves about 85 of the 128 rows, so the decode passes as half a picture and the rest of the
  // buffer keeps its fill.
  const Bytes jpeg = truncated(whole, whole.size() * 2 / 3);
  const auto unwritten_bytes = [&](Rotation rotation) {
    const Bytes pixels = decode_in_two_steps(Record(jpeg, XJPEG_RGBA8888, rotation), 1).value();
    // Decoded bytes that happen to equal the fill are counted too, but a turn only moves pixels,
    // so their number is the same both ways. A higher count after the turn would mean that rows
    // were lost.
    return std::ranges::count(pixels, GuardedBuffer::kDefaultFill);
  };
  EXPECT_EQ(unwritten_bytes(XJPEG_ROTATE_90), unwritten_bytes(XJPEG_ROTATE_0));
}

// The smallest rectangle around the pixels that two decodes over different fills agree on; empty if
// that rectangle has holes.
Rect written_area(const Bytes& a, const Bytes& b, Size size, int pixel_bytes) {
  // The bounds start inside out, so the first written pixel sets all four. If there is none, width
  // and height both end up negative, their product is positive and differs from the count of 0,
  // and the result is the empty rectangle.
  int left = size.width, top = size.height, right = 0, bottom = 0, count = 0;
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      const size_t at = (static_cast<size_t>(y) * size.width + x) * pixel_bytes;
      // An untouched byte shows the two fills and so differs. One such byte is enough for the
      // whole pixel to count as unwritten.
      if (!std::equal(&a[at], &a[at] + pixel_bytes, &b[at])) continue;
      left = std::min(left, x), right = std::max(right, x + 1);
      top = std::min(top, y), bottom = y + 1;
      ++count;
    }
  }
  const Rect area{left, top, right - left, bottom - top};
  // A hole makes the count smaller than the bounding rectangle, which is how it is noticed.
  return count == area.width * area.height ? area : Rect{};
}

TEST(Fit, PoliciesPlaceThePicture) {
  const Size image{160, 120};
  // Three cases traced. Centred into 100x100, 160x120 shrinks to 100x75 and starts at row 12, as
  // 25 / 2 is cut off. Into 200x200 it is not enlarged and sits at (20, 40). Cropped to 120x30,
  // which is 4:1, the full width keeps 40 of the 120 rows, from row 40 on.
  const struct {
    DecOption option;
    Size request;
    Rect area;
    Rect shown;  // of the picture, before it is turned
  } cases[] = {
      {XJPEG_FIT_CENTER, {100, 100}, {0, 12, 100, 75}, {0, 0, 160, 120}},
      {XJPEG_FIT_CENTER, {200, 60}, {60, 0, 80, 60}, {0, 0, 160, 120}},
      {XJPEG_FIT_CENTER, {200, 200}, {20, 40, 160, 120}, {0, 0, 160, 120}},
      {XJPEG_FIT_TOP_LEFT, {100, 100}, {0, 0, 100, 75}, {0, 0, 160, 120}},
      {XJPEG_FIT_CROP, {60, 60}, {0, 0, 60, 60}, {20, 0, 120, 120}},
      {XJPEG_FIT_CROP, {120, 30}, {0, 0, 120, 30}, {0, 40, 160, 40}},
      {XJPEG_FIT_CROP, {200, 60}, {20, 0, 160, 60}, {0, 30, 160, 60}},
      {XJPEG_FIT_STRETCH, {333, 50}, {0, 0, 333, 50}, {0, 0, 160, 120}},
      {XJPEG_FIT_CENTER | XJPEG_ROTATE_90, {100, 100}, {12, 0, 75, 100}, {0, 0, 160, 120}},
      {XJPEG_FIT_CROP | XJPEG_ROTATE_270, {30, 120}, {0, 0, 30, 120}, {0, 40, 160, 40}},
  };
  const Bytes jpeg = make_jpeg(ramps(image, FixtureColor::kYCbCr), {.sampling = k420});
  const Picture full = expected_rgba(jpeg, FixtureColor::kYCbCr);
  for (const auto& [option, request, area, shown] : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "option " << option << " into " << request.width << "x" << request.height);
    const Record record(jpeg, XJPEG_RGBA8888, option);
    const Bytes ours = record.decode(request, 0x00).value();
    ASSERT_TRUE(written_area(ours, record.decode(request, 0xFF).value(), request, 4) == area);
    const Picture part{shown.width, shown.height, 4, crop(full.pixels, image.width, 4, shown)};
    // The order matters: the shown part is given in the picture's own orientation, the area in
    // that of the output. So the part is cut out first, then turned, and only then scaled to the
    // area.
    const Picture expected =
        box_filtered(rotated(part, option & XJPEG_OPTION_ROTATION_MASK), area.size());
    EXPECT_LT(mean_difference(crop(ours, request.width, 4, area), expected.pixels), 2.0);
  }
}

// Decode modes are reached through the record that owns a map.
TEST(Fit, AnyRequestWritesExactlyTheAreaThatItClaims) {
  Random random(5);
  const auto pick = [&](const auto& choices) {
    return choices[random.between(0, int(std::size(choices)) - 1)];
  };
  const DecOption fits[] = {XJPEG_FIT_CENTER, XJPEG_FIT_TIGHT, XJPEG_FIT_TOP_LEFT, XJPEG_FIT_CROP,
                            XJPEG_FIT_STRETCH};
  // A limit is drawn first and then a side up to it, for width and height separately. Sides of 1
  // to 3 pixels thus turn up often, and so do extreme shapes such as 2x150.
  const int longest[] = {3, 20, 150};
  const auto any_size = [&] {
    return Size{random.between(1, pick(longest)), random.between(1, pick(longest))};
  };
  for (int file = 0; file < 150; ++file) {
    const FileKind kind = pick(file_kinds(any_size()));
    const Bytes jpeg = make_jpeg(kind.options);
    for (int round = 0; round < 12; ++round) {
      const PixelFormat format = pick(kOutputFormats);
      const DecOption fit = pick(fits);
      const Rotation turn = XJPEG_ROTATE_90 * random.between(0, 3);
      // A negative mode stands for a record without a map, as the options below show. Files whose
      // first component has a horizontal sampling factor above 3 are tested in that way alone.
      const DecMode mode = kind.options.sampling[0].h > 3 ? -1 : random.between(-3, 4);
      const Size request = any_size();
      SCOPED_TRACE(::testing::Message()
                   << "file " << file << " (" << kind.name << "), round " << round);
      const Record record(jpeg, format, fit | turn | (mode < 0 ? 0 : XJPEG_OPTION_REGION_MAP));
      TOVEKDORV_SetDecMode(record.get(), mode);
      // An arbitrary value, 0 included, that must not upset a decode to a requested size.
      record->sample_size = random.between(0, 4);
      // The same record decodes twice over opposite fills, so a byte that differs between the
      // results was not written.
      const auto dark = record.decode(request, 0x00), light = record.decode(request, 0xFF);
      ASSERT_TRUE(dark && light);

      // For RGB formats the record gives the size before a quarter turn, hence the swap. The size
      // can also exceed the request, as when a crop drops what hangs over, so it is cut down to
      // the request.
      Size claimed{record->out_width, record->out_height};
      if (is_rgb(format) && (turn & XJPEG_ROTATE_90)) claimed = claimed.transposed();
      claimed = {std::min(claimed.width, request.width), std::min(claimed.height, request.height)};
      // A tight fit packs its rows to the width of the picture; the other policies keep the row
      // length of the request. Reading with the wrong row length would make the written area look
      // torn.
      const Size canvas = fit == XJPEG_FIT_TIGHT ? claimed : request;
      // A picture that fills the canvas is checked over all bytes of its format, further planes
      // included. Otherwise the area is searched for, with one byte per pixel for formats that
      // have no RGB pixel size, which covers their first plane. A partly filled YUYV canvas gets
      // no check beyond success.
      if (claimed == canvas) {
        const auto bytes = static_cast<ptrdiff_t>(buffer_bytes(format, canvas));
        ASSERT_TRUE(std::equal(dark->begin(), dark->begin() + bytes, light->begin()));
      } else if (format != XJPEG_YUYV) {
        ASSERT_TRUE(
            written_area(*dark, *light, canvas, std::max(1, rgb_pixel_bytes(format))).size() ==
            claimed);
      }
    }
  }
}

// The second directory holds the thumbnail's offset and length, the first one the orientation. An
// empty thumbnail still gets both entries, with a length of 0.
FixtureSegment exif_with(uint32_t orientation, const Bytes& thumbnail = {}) {
  TiffBuilder tiff;
  const uint32_t ifd1 = tiff.add_ifd({tiff.one_long(513, tiff.add(thumbnail)),
                                      tiff.one_long(514, static_cast<uint32_t>(thumbnail.size()))});
  return exif_segment(tiff.finish({tiff.shorts(274, {orientation})}, ifd1));
}

TEST(Orientation, ComesOutUprightAndCombinesWithTheOption) {
  // Turns add up: orientation 6 asks for 90 degrees, and with 180 from the option the result is
  // 270. The mirrored orientation 2 comes out unturned.
  const struct {
    int orientation;
    Rotation asked, result;
  } cases[] = {{1, 0, 0},
               {2, 0, 0},
               {3, 0, XJPEG_ROTATE_180},
               {6, 0, XJPEG_ROTATE_90},
               {8, 0, XJPEG_ROTATE_270},
               {6, XJPEG_ROTATE_180, XJPEG_ROTATE_270}};
  for (const auto& [orientation, asked, result] : cases) {
    const Bytes jpeg = make_jpeg({.segments = {exif_with(orientation)}});
    const Picture expected = rotated(expected_rgba(jpeg, FixtureColor::kYCbCr), result);
    const Record record(jpeg, XJPEG_RGBA8888, XJPEG_OPTION_EXIF_ORIENTATION | asked,
                        InputKind::kStream);
    // The request uses the size after the turn, so width and height are swapped for quarter turns.
    EXPECT_TRUE(record.decode({expected.width, expected.height}) == expected.pixels) << orientation;
  }
}

TEST(Thumbnail, IsDecodedWhenSoundAndElseThePictureIs) {
  const Size size{40, 30};
  const Bytes sound = make_jpeg({.width = 40, .height = 30, .progressive = true, .seed = 9});
  const Bytes sequential = make_jpeg({.width = 40, .height = 30, .seed = 9});
  const auto with = [](const Bytes& thumbnail) {
    return make_jpeg({.width = 160, .height = 120, .segments = {exif_with(1, thumbnail)}});
  };
  for (const InputKind kind : kInputKinds) {
    const Record record(with(sound), XJPEG_RGBA8888, XJPEG_OPTION_THUMBNAIL, kind);
    EXPECT_TRUE(record.decode(size) == Record(sound).decode(size));
    EXPECT_EQ(record->dec_mode, XJPEG_MODE_THUMBNAIL);

    // The offset just behind the header of the first scan. Ten bytes more make a thumbnail whose
    // headers are all intact and whose picture data breaks off almost at once, so the fault shows
    // only while decoding.
    const size_t data = segment_end(sequential, find_markers(sequential, 0xDA)[0]);
    for (const Bytes& broken : {Bytes{}, Bytes(50, 7), truncated(sequential, data + 10)}) {
      // The expected picture comes from a file with an empty thumbnail, which has to fall back to
      // the main picture as well.
      EXPECT_TRUE(Record(with(broken), XJPEG_RGBA8888, XJPEG_OPTION_THUMBNAIL, kind).decode(size) ==
                  Record(with({})).decode(size));
    }
  }
}

// A thumbnail may lie behind the picture, but one that reaches the last byte of the input is taken
// for one that was cut off.
TEST(Thumbnail, EndsBeforeTheInputDoes) {
  const Size size{40, 30};
  const Bytes thumbnail = make_jpeg({.width = 40, .height = 30, .seed = 9});
  const auto with_thumbnail_at = [&](uint32_t offset) {
    TiffBuilder tiff;
    const uint32_t ifd1 = tiff.add_ifd(
        {tiff.one_long(513, offset), tiff.one_long(514, static_cast<uint32_t>(thumbnail.size()))});
    return make_jpeg({.width = 160,
                      .height = 120,
                      .segments = {exif_segment(tiff.finish({tiff.shorts(274, {1})}, ifd1))}});
  };
  // Built twice: the draft with offset 0 shows how long the file is, and as the offset takes a
  // fixed number of bytes, the second build has the same length. Offsets count from the start of
  // the TIFF data, so that position is subtracted from the end of the picture, where the thumbnail
  // is appended.
  const Bytes draft = with_thumbnail_at(0);
  constexpr size_t kTiffStart = 10;  // behind the marker, the length and "Exif\0\0"
  const size_t tiff_start = find_markers(draft, 0xE1).at(0) + kTiffStart;
  const Bytes picture = with_thumbnail_at(static_cast<uint32_t>(draft.size() - tiff_start));
  for (const bool spare_byte : {true, false}) {
    // The bool is the number of zero bytes added: one, or none, in which case the thumbnail
    // touches the end and the main picture is expected.
    const Bytes file = picture + thumbnail + Bytes(spare_byte, 0);
    const Record record(file, XJPEG_RGBA8888, XJPEG_OPTION_THUMBNAIL);
    EXPECT_TRUE(record.decode(size) == Record(spare_byte ? thumbnail : picture).decode(size))
        << spare_byte;
  }
}

TEST(Thumbnail, GetsNoLargerThanThePictureAtTheSampleSize) {
  const Bytes thumbnail = make_jpeg({.width = 40, .height = 30, .seed = 9});
  const Record record(
      make_jpeg({.width = 160, .height = 120, .segments = {exif_with(1, thumbnail)}}),
      XJPEG_RGBA8888, XJPEG_OPTION_THUMBNAIL | XJPEG_FIT_TOP_LEFT);
  HeaderInfo header{};
  ASSERT_EQ(TOVEKDORV_Parser(record.get(), &header), 1u);
  // 160x120 at sample size 8 is 20x15, which caps the 40x30 thumbnail although the request has
  // room for it. The top left policy puts the result at the origin, where the crop looks for it.
  record->sample_size = 8;
  EXPECT_TRUE(crop(record.decode({40, 30}).value(), 40, 4, {0, 0, 20, 15}) ==
              Record(thumbnail).decode({20, 15}));
  // The decode resets the sample size, so a caller who wants it again has to set it again.
  EXPECT_EQ(record->sample_size, 1);
}

// Stretched, as the main picture's aspect may not be quite the thumbnail's, and by the nearest
// sample, as thumbnails are.
TEST(Thumbnail, IsEnlargedToThePictureAtTheSampleSize) {
  const Bytes thumbnail = make_jpeg({.width = 40, .height = 30, .seed = 9});
  const Bytes jpeg =
      make_jpeg({.width = 160, .height = 120, .segments = {exif_with(1, thumbnail)}});
  for (const int sample : {1, 2, 3}) {
    // Gives 160x120, 80x60 and 53x40. The last is not quite 4:3 like the thumbnail, so keeping the
    // aspect would leave a strip unwritten.
    const Size sampled{160 / sample, 120 / sample};
    // A fresh record for each fill, since the sample size does not outlast a decode. Equal results
    // over both fills prove that every byte was written.
    const auto decoded = [&](uint8_t fill) {
      const Record record(jpeg, XJPEG_RGBA8888, XJPEG_OPTION_THUMBNAIL);
      HeaderInfo header{};
      TOVEKDORV_Parser(record.get(), &header);
      record->sample_size = sample;
      return record.decode(sampled, fill);
    };
    const auto enlarged = decoded(0);
    ASSERT_TRUE(enlarged && enlarged == decoded(0xFF)) << "all written, at 1/" << sample;
    const Bytes stretched =
        Record(thumbnail, XJPEG_RGBA8888, XJPEG_FIT_STRETCH).decode(sampled).value();
    EXPECT_LT(mean_difference(*enlarged, stretched), 2) << "1/" << sample;
  }
}

TEST(Thumbnail, ThatFailsLeavesNoResumePointsBehind) {
  const Bytes tall = make_jpeg({.width = 16, .height = 160});
  const Record record(
      make_jpeg({.width = 32,
                 .height = 320,
                 .segments = {exif_with(1, truncated(tall, tall.size() * 8 / 10))}}),
      XJPEG_RGBA8888, XJPEG_OPTION_THUMBNAIL);
  // Asks for resume points. The thumbnail breaks off at 80% of its bytes, by which time it may
  // have recorded some of its own; with its height of 160 they would be told apart from those of
  // the picture, which is 320 high.
  record->mid_point_count = XJPEG_MAX_MID_POINTS;
  ASSERT_TRUE(record.decode({16, 160}));
  EXPECT_EQ(record->mid_point_state, XJPEG_MID_POINTS_COMPLETE);
  for (const MidPoint* point : record->mid_points) EXPECT_EQ(point->image_height, 320);
}

}  // namespace
}  // namespace xjpeg::testing
