// Thumbnails in JFIF, JFXX, Exif and Photoshop segments.
#include "decoder/frontend/thumbnail_locator.h"

#include "frontend/any_input.h"
#include "support/picture.h"
#include "support/segment_builder.h"

namespace xjpeg::testing {
namespace {

// Pictures are noise, so that a search of the file finds where the locator should point.
const Bytes kPicture = make_noise(3 * 80 * 70);
// The two dimension bytes belong to the data, because the locator is expected to point at them and
// not at the first pixel.
const Bytes kSmallRgb = Bytes{4, 3} + make_noise(3 * 4 * 3, 2);
const Bytes kSmallPalette = Bytes{4, 3} + make_noise(768 + 4 * 3, 3);

FixtureSegment jfif(uint8_t width, uint8_t height, const Bytes& pixels) {
  return {0xE0, bytes_of("JFIF\0\1\2\0\0\1\0\1") + Bytes{width, height} + pixels};
}

FixtureSegment jfxx(uint8_t code, const Bytes& data) {
  return {0xE0, bytes_of("JFXX\0") + Bytes{code} + data};
}

// IFD1 lies before IFD0, more than a window into the block.
FixtureSegment exif(bool little_endian, uint16_t offset_tag, uint16_t length_tag,
                    uint32_t displacement = 0) {
  // The displacement alters only the recorded offset; the picture's bytes stay where they were
  // added.
  TiffBuilder tiff(little_endian);
  const uint32_t picture = tiff.add(kPicture) + displacement;
  // Width is a short and height a long, so both types must be read. Tag 259 is 1 throughout, yet
  // the expected compression is 6 with tags 513/514 and 0 with 273/279, so it is not a copy of
  // that tag.
  const uint32_t ifd1 = tiff.add_ifd({tiff.shorts(256, {80}), tiff.one_long(257, 70),
                                      tiff.shorts(259, {1}), tiff.one_long(offset_tag, picture),
                                      tiff.one_long(length_tag, kPicture.size())});
  return exif_segment(tiff.finish({tiff.text(271, "Maker")}, ifd1));
}

FixtureSegment photoshop(uint32_t format, uint32_t first_size = 3) {
  // A resource to walk past, whose name field and data are 3 bytes each, padded to 4. Its header
  // takes 14 bytes, so a first_size of UINT32_MAX - 13 = 2^32 - 14 would bring a 32-bit sum back
  // to 0 and the walk to the same resource again.
  const Bytes other = bytes_of("8BIM\4\x09\2ab\0") + number(first_size, 4) + bytes_of("odd\0");
  // These 28 bytes count towards the resource size but not towards the picture, so the expected
  // offset lies just behind them.
  const Bytes header = number(format, 4) + number(80, 4) + number(70, 4) + Bytes(8) +
                       number(kPicture.size(), 4) + Bytes(4);
  return {0xED, bytes_of("Photoshop 3.0\0") + other + bytes_of("8BIM\4\x0C\0\0") +
                    number(header.size() + kPicture.size(), 4) + header + kPicture};
}

TEST(ThumbnailLocator, PointsAtTheRightBytes) {
  // When segments compete, a malformed JFXX withdraws the JFIF thumbnail, Exif replaces JFXX, and
  // Photoshop gives way to it. JFIF pixels must fit the dimensions: 80 * 69 * 3 is 16560, not the
  // picture's 16800. A JFXX JPEG is reported with width and height 0.
  const struct {
    const char* name;
    std::vector<FixtureSegment> segments;
    Bytes data = {};  // none: nothing is to be found
    uint32_t compression = 0, width = 0, height = 0;
  } cases[] = {
      {"JFIF", {jfif(80, 70, kPicture)}, kPicture, 1, 80, 70},
      {"JFIF of the wrong length", {jfif(80, 69, kPicture)}},
      {"JFXX JPEG", {jfif(0, 0, {}), jfxx(0x10, kPicture)}, kPicture, 6},
      {"JFXX palette", {jfxx(0x11, kSmallPalette)}, kSmallPalette, 1, 4, 3},
      {"JFXX RGB", {jfxx(0x13, kSmallRgb)}, kSmallRgb, 1, 4, 3},
      {"withdrawn by a bad JFXX", {jfif(80, 70, kPicture), jfxx(0x13, kSmallPalette)}},
      {"stunted segments",
       {jfxx(0x13, {}), {0xE0, bytes_of("JFIF\0")}, exif_segment({}), {0xED, {}}}},
      {"Exif II", {exif(true, 513, 514)}, kPicture, 6, 80, 70},
      {"Exif MM replaces JFXX",
       {jfxx(0x13, kSmallRgb), exif(false, 513, 514)},
       kPicture,
       6,
       80,
       70},
      {"Exif strips", {exif(true, 273, 279)}, kPicture, 0, 80, 70},
      {"Exif without IFD1", {exif_segment(TiffBuilder().finish({}))}},
      {"Exif offset that would wrap", {exif(true, 513, 514, UINT32_MAX - 10)}},
      {"Photoshop JPEG", {photoshop(1)}, kPicture, 7, 80, 70},
      {"Photoshop raw", {photoshop(0)}, kPicture, 1, 80, 70},
      {"Photoshop yields", {jfxx(0x13, kSmallRgb), photoshop(1)}, kSmallRgb, 1, 4, 3},
      {"Photoshop size that would loop", {photoshop(1, UINT32_MAX - 13)}},
  };
  for (const auto& test : cases) {
    const Bytes jpeg = jpeg_with(test.segments);
    for (InputKind kind : kAllInputs) {
      SCOPED_TRACE(std::string(test.name) + " from " + name_of(kind));
      const AnyInput input(jpeg, kind);
      OwnedReader reader = input.reader();
      FileHeader header{};
      ASSERT_EQ(DORVJ_ParseFileHeader(&reader, kWalkMode, &header), DecodeStatus::kOk);
      // The frame behind the segments must still be reached, and its size not be confused with the
      // thumbnail's.
      EXPECT_EQ(std::tie(header.frame.size.width, header.frame.size.height), std::tuple(24u, 16u));

      const ThumbnailInfo& got = header.thumbnail;
      ASSERT_EQ(got.found, !test.data.empty());
      if (!got.found) continue;
      EXPECT_EQ(got.offset, offset_of(test.data, jpeg));
      EXPECT_EQ(got.length, test.data.size());
      EXPECT_EQ(std::tie(got.compression, got.width, got.height),
                std::tie(test.compression, test.width, test.height));
    }
  }
}

TEST(ThumbnailLocator, FailsWhenTheInputEndsInsideASegment) {
  Bytes jpeg = jpeg_with({exif(true, 513, 514)});
  // The Exif segment holds the whole picture plus its tables, so a file cut to 16800 bytes ends
  // inside it. That is an error, not just a missing thumbnail.
  jpeg.resize(kPicture.size());
  for (InputKind kind : kAllInputs) {
    const AnyInput input(jpeg, kind);
    OwnedReader reader = input.reader();
    FileHeader header{};
    EXPECT_EQ(DORVJ_ParseFileHeader(&reader, kWalkMode, &header), DecodeStatus::kError);
  }
}

}  // namespace
}  // namespace xjpeg::testing
