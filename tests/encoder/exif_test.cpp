// The Exif segment: its bytes, its limits, and the way back through the reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

#include "encoder/encode_support.h"
#include "encoder/output/exif_writer.h"
#include "encoder/output/tiff_writer.h"
#include "support/files.h"
#include "support/picture.h"
#include "support/reference_decoder.h"

namespace xjpeg::testing {
namespace {

using namespace enc;

// Holds zeros inside, so its length cannot be found by looking for a terminator; without the
// literal's own final zero it is 15 bytes.
constexpr uint8_t kMethod[] = "ASCII\0\0\0NETWORK";

// Every field that is written, set.
struct FullRecord {
  // exif points into the record's other members, so a copied FullRecord would still refer to the
  // original's texts, thumbnail and GPS data.
  FullRecord() {
    exif.make = make.data();
    exif.model = model.data();
    exif.date_time_original = model.data();
    exif.orientation = 6;
    exif.resolution_unit = 2;
    exif.ycbcr_positioning = 1;
    exif.iso_speed = 400;
    exif.flash = 9;
    exif.white_balance = 1;
    // The five rationals get 1001/1002 up to 1009/1010, all different, so that a swap of two
    // fields or of numerator and denominator shows.
    uint32_t next = 1000;
    for (uint32_t* rational : {exif.x_resolution, exif.y_resolution, exif.exposure_time,
                               exif.f_number, exif.focal_length}) {
      std::generate_n(rational, 2, [&] { return ++next; });
    }
    exif.gps = &gps;
    exif.gps_processing_method_size = sizeof kMethod - 1;
    exif.thumbnail = {1, 160, 120, XJPEG_THUMBNAIL_JPEG, 0, 5000, 0, 0, 0, 72, 1, 73, 2};
    exif.thumbnail_data = thumbnail.data();
  }

  std::string make = "Ab", model = "A model of some length";
  // Longer than the length set in the constructor, because a test raises that length until the
  // segment overflows, and the bytes must be there to read.
  Bytes thumbnail = make_noise(70000);
  GpsInfo gps{{}, "N",      {1, 2, 3, 4, 5, 6},       "W",     {7, 8, 9, 10, 11, 12},
              1,  {13, 14}, {15, 16, 17, 18, 19, 20}, nullptr, const_cast<uint8_t*>(kMethod),
              ""};
  ExifInfo exif{};
};

Bytes tiff_block(const ExifInfo& exif) {
  // The buffer is just as large as the bound says, so a block that outgrows its bound runs into
  // the guard page.
  const GuardedBuffer out(tiff_block_bound(exif));
  return {out.data(), out.data() + __zem_CreateExif(out.data(), &exif)};
}

Bytes encode_with(ExifInfo& exif) {
  Input input(XJPEG_GRAY8, {8, 8});
  input.raw.exif = &exif;
  const TempFile file;
  return zem_enc_jpeg_to_file(&input.raw, file.path(), 90) ? file.bytes() : Bytes{};
}

TEST(ExifWriter, LaysOutEntriesAndDataAreas) {
  // The offsets in the expected bytes follow from the layout: 8 bytes of header, 2 of count, two
  // entries of 12 and 4 for the next directory put the data area at 38. The text with its
  // terminator takes 3 bytes, so the Exif directory starts at 41, and its own data at 41 + 2 + 24
  // + 4 = 71.
  char make[] = "Ab";
  ExifInfo exif{};
  exif.make = make;
  exif.f_number[0] = 28;
  exif.f_number[1] = 10;
  // clang-format off
  const Bytes expected = {
      'I', 'I', 42, 0, 8, 0, 0, 0,
      2, 0,
      0x0F, 0x01, 2, 0, 3, 0, 0, 0, 'A', 'b', 0, 0,  // Make
      0x69, 0x87, 4, 0, 1, 0, 0, 0, 41, 0, 0, 0,     // the Exif IFD
      0, 0, 0, 0, 'A', 'b', 0,
      2, 0,
      0x9D, 0x82, 5, 0, 1, 0, 0, 0, 71, 0, 0, 0,     // FNumber
      0x03, 0xA4, 3, 0, 1, 0, 0, 0, 0, 0, 0, 0,      // WhiteBalance
      0, 0, 0, 0, 28, 0, 0, 0, 10, 0, 0, 0};
  // clang-format on
  EXPECT_EQ(tiff_block(exif), expected);
}

// Each writer returns where the next entry goes, but for the one of UNDEFINED values, whose callers
// step on themselves; long values go to the data area either way.
TEST(ExifWriter, TagWritersReturnWhereTheNextEntryGoesButOne) {
  constexpr uint8_t kLong[] = {1, 2, 3, 4, 5};
  uint8_t block[64] = {};
  // Five bytes do not fit in the four of an entry's value field, so each call moves the offset on
  // by 5: the first value lies at 40, the second at 45, and 50 is free.
  uint32_t data_offset = 40;
  EXPECT_EQ(__zem_WriteBYTESTag(block, block, &data_offset, 1, kLong, 5), block + 12);
  EXPECT_EQ(__zem_WriteUNDEFINEDTag(block, block + 12, &data_offset, 2, kLong, 5), block + 12);
  EXPECT_EQ(data_offset, 50u);
  EXPECT_EQ(block[14], 7);  // the type of the second entry
  EXPECT_TRUE(std::equal(kLong, kLong + 5, block + 45));
}

TEST(ExifWriter, StampsTheLocalTimeOfWriting) {
  char taken[] = "1999:12:31 23:59:59";
  ExifInfo exif{};
  exif.date_time_original = taken;
  const time_t before = time(nullptr);
  const Bytes block = tiff_block(exif);
  // The header, a directory of two entries and its link take 8 + 2 + 24 + 4 bytes; the date is the
  // first text after them.
  constexpr int kDataArea = 38;
  tm stamp{};
  // Lets mktime find out whether daylight saving time applies, which the text does not say.
  stamp.tm_isdst = -1;
  const char* text = reinterpret_cast<const char*>(block.data()) + kDataArea;
  ASSERT_EQ(strptime(text, "%Y:%m:%d %H:%M:%S", &stamp), text + 19);
  // The stamp has whole seconds, as time() has, so it must lie between the clock readings taken
  // before and after the block was written.
  EXPECT_GE(mktime(&stamp), before);
  EXPECT_LE(mktime(&stamp), time(nullptr));
}

TEST(ExifWriter, TheReaderFindsEveryFieldAgain) {
  FullRecord record;
  const ExifInfo& written = record.exif;
  const Bytes jpeg = encode_with(record.exif);
  // The start-of-image marker takes 2 bytes and the JFIF segment 18, so the Exif segment begins at
  // 20.
  constexpr int kApp1Offset = 20;
  ExifInfo* read =
      DORVJ_CreatExifInfoUseExifBuffer(jpeg.data() + kApp1Offset, jpeg.size() - kApp1Offset);
  ASSERT_TRUE(read && read->gps && read->thumbnail_data);
  EXPECT_EQ(read->make, record.make);
  EXPECT_EQ(read->model, record.model);
  // Flattens a record into one list, so that a single comparison covers numbers, GPS references
  // and thumbnail bytes. The date is left out, because the writer puts in the time of writing.
  const auto numbers = [](const ExifInfo& e) {
    const ThumbnailInfo& t = e.thumbnail;
    std::vector<uint32_t> all = {e.orientation, e.resolution_unit, e.ycbcr_positioning,
                                 e.iso_speed,   e.flash,           e.white_balance,
                                 t.width,       t.height,          t.compression,
                                 t.length,      t.x_res_num,       t.x_res_den,
                                 t.y_res_num,   t.y_res_den,       e.gps->altitude_ref};
    for (const auto words : std::initializer_list<std::span<const uint32_t>>{
             e.x_resolution, e.y_resolution, e.exposure_time, e.f_number, e.focal_length,
             e.gps->latitude, e.gps->longitude, e.gps->altitude, e.gps->time_stamp}) {
      all.insert(all.end(), words.begin(), words.end());
    }
    all.insert(all.end(), e.gps->latitude_ref, e.gps->latitude_ref + 2);
    all.insert(all.end(), e.gps->longitude_ref, e.gps->longitude_ref + 2);
    all.insert(all.end(), e.gps->processing_method,
               e.gps->processing_method + e.gps_processing_method_size);
    all.insert(all.end(), e.thumbnail_data, e.thumbnail_data + t.length);
    return all;
  };
  EXPECT_EQ(numbers(*read), numbers(written));
  DORVJ_DestroyExifInfo(read);
}

TEST(ExifWriter, AProcessingMethodWithoutASizeIsATextWithItsTerminator) {
  FullRecord record;
  // Without a date no clock time is written, so two blocks made at different moments can be
  // compared byte for byte.
  record.exif.date_time_original = nullptr;
  record.exif.gps_processing_method_size = sizeof "ASCII";
  const Bytes expected = tiff_block(record.exif);
  // With size zero the method is measured up to its first zero byte, so only "ASCII" and its
  // terminator are written, 6 bytes as above.
  record.exif.gps_processing_method_size = 0;
  EXPECT_EQ(tiff_block(record.exif), expected);
}

TEST(ExifWriter, AThumbnailThatIsMissingOrTooLongGoesWithItsDirectory) {
  FullRecord record;
  record.exif.date_time_original = nullptr;
  ThumbnailInfo& thumbnail = record.exif.thumbnail;
  // The size of the block does not include the thumbnail's bytes, so the difference is the longest
  // thumbnail that still fits. The segment's 16-bit length counts itself, which leaves 65535 - 2 =
  // 65533 bytes of payload.
  thumbnail.length = kMaxExifBytes - tiff_block(record.exif).size();
  const Bytes longest = encode_with(record.exif);
  EXPECT_EQ(segments(longest, 0xE1).at(0).size(), 65533u);
  EXPECT_EQ(reference_decode(longest).message, "");

  thumbnail.found = 0;
  const Bytes without = encode_with(record.exif);
  thumbnail.found = 1;
  // One byte over the limit: the file must equal the one without a thumbnail, so the directory
  // that describes it goes too.
  ++thumbnail.length;
  EXPECT_EQ(encode_with(record.exif), without);
  // Short enough to fit again, so that the null data alone is the reason for leaving the thumbnail
  // out.
  thumbnail.length = 100;
  record.exif.thumbnail_data = nullptr;
  EXPECT_EQ(encode_with(record.exif), without);
}

TEST(ExifWriter, LongTextsAreWrittenUntilTheSegmentIsFull) {
  for (const size_t length : {4000, 60000, 66000}) {
    std::string text(length, 'x');
    ExifInfo exif{};
    exif.model = text.data();
    const Bytes jpeg = encode_with(exif);
    // A text that is too long makes the whole encode fail, unlike a thumbnail, which is dropped
    // while the rest is written.
    ASSERT_EQ(jpeg.empty(), length > kMaxExifBytes);
    if (jpeg.empty()) continue;
    EXPECT_EQ(segments(jpeg, 0xE1).at(0).size(), kExifIdentifier.size() + tiff_block(exif).size());
    EXPECT_EQ(reference_decode(jpeg).message, "");
  }
}

TEST(ExifWriter, StripsCarryOneBlockAndProgressiveFilesNone) {
  FullRecord record;
  record.exif.date_time_original = nullptr;
  Input input(XJPEG_RGB565, {16, 600});
  input.raw.exif = &record.exif;
  // Starts with no buffer at all, so the encoder has to supply the one that Output frees.
  Output out;
  ASSERT_TRUE(TOVEKDORV_PEncodeJpegToBuffer(&input.raw, &out.data, &out.size, 90));
  EXPECT_EQ(out.bytes(), encode(input.raw));
  EXPECT_EQ(segments(out.bytes(), 0xE1).size(), 1u);
  EXPECT_EQ(segments(encode(progressive(input.raw)), 0xE1).size(), 0u);
}

}  // namespace
}  // namespace xjpeg::testing
