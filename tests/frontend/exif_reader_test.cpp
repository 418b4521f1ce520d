// The Exif reader on sound, malformed and hostile blocks.
#include "decoder/frontend/exif_reader.h"

#include "decoder/frontend/tiff.h"
#include "frontend/any_input.h"
#include "support/fault_injection.h"
#include "support/segment_builder.h"

namespace xjpeg::testing {
namespace {

using Words = std::vector<uint32_t>;

// Widens fields of any element type to one that can be compared and printed. A signed -2 turns
// into the same word as -2u. The size comes from the array type, so the whole field is compared
// and not just its beginning.
template <class Word, size_t N>
Words words(const Word (&array)[N]) {
  return Words(array, array + N);
}

// Has zeros in the middle, so it must be compared by its size and not as a C string.
const Bytes kMethod = bytes_of("ASCII\0\0\0GPS");

// Built once, since tests both put it into blocks and search the input for it to learn its offset.
const Bytes& thumbnail_jpeg() {
  static const Bytes jpeg = make_jpeg({.width = 16, .height = 8, .optimize = true});
  return jpeg;
}

// Has every tag that the reader knows, each with a value of its own.
Bytes full_block(bool little_endian) {
  // The directories are added from the inside out, because IFD0 needs the offsets of the camera
  // and GPS directories, and IFD1 that of the thumbnail. Some values test the entry types: the
  // width is a short and the height a long of 70000, too large for 16 bits, while the two
  // rationals marked with 10 are signed.
  TiffBuilder t(little_endian);
  const uint32_t camera = t.add_ifd(
      {t.rationals(33434, {1, 250}), t.rationals(33437, {28, 10}), t.shorts(34855, {200}),
       t.raw(36864, 7, bytes_of("0230")), t.text(36867, "2020:01:02 03:04:05"),
       t.text(36868, "2021:06:07 08:09:10"), t.rationals(37377, {797, 100}, 10),
       t.rationals(37380, {-2u, 3}, 10), t.shorts(37385, {25}), t.rationals(37386, {350, 11}),
       t.shorts(40961, {65535}), t.shorts(40962, {4000}), t.one_long(40963, 70000),
       t.shorts(41986, {12}), t.shorts(41987, {13}), t.rationals(41988, {5, 4})});
  const uint32_t gps = t.add_ifd(
      {t.raw(0, 1, {2, 3, 0, 1}), t.text(1, "S"), t.rationals(2, {37, 1, 33, 1, 1234, 100}),
       t.text(3, "E"), t.rationals(4, {127, 1, 2, 1, 56, 10}), t.raw(5, 1, {1}),
       t.rationals(6, {88, 3}), t.rationals(7, {23, 1, 59, 1, 58, 1}), t.text(18, "WGS-84"),
       t.raw(27, 7, kMethod), t.text(29, "2020:01:02")});
  const uint32_t ifd1 =
      t.add_ifd({t.shorts(262, {6}), t.rationals(282, {72, 1}), t.rationals(283, {96, 2}),
                 t.shorts(284, {2}), t.one_long(513, t.add(thumbnail_jpeg())),
                 t.one_long(514, thumbnail_jpeg().size()), t.shorts(4173, {9})});
  return t.finish(
      {t.shorts(258, {8, 9, 10}), t.shorts(259, {7}), t.text(271, "Maker"), t.text(272, "M-1"),
       t.shorts(274, {6}), t.rationals(282, {300, 1}), t.rationals(283, {600, 3}),
       t.shorts(296, {3}), t.text(305, "Firmware"), t.shorts(531, {2}), t.text(33432, "Nobody"),
       t.one_long(34665, camera), t.one_long(34853, gps)},
      ifd1);
}

void expect_picture_values(const ExifInfo& exif) {
  EXPECT_EQ(words(exif.bits_per_sample), (Words{8, 9, 10}));
  EXPECT_EQ(
      (Words{exif.compression, exif.orientation, exif.resolution_unit, exif.ycbcr_positioning}),
      (Words{7, 6, 3, 2}));
  EXPECT_EQ(words(exif.x_resolution), (Words{300, 1}));
  EXPECT_EQ(words(exif.y_resolution), (Words{600, 3}));
  EXPECT_STREQ(exif.make, "Maker");
  EXPECT_STREQ(exif.model, "M-1");
  EXPECT_STREQ(exif.software, "Firmware");
  EXPECT_STREQ(exif.copyright, "Nobody");
}

void expect_camera_values(const ExifInfo& exif) {
  EXPECT_EQ((Words{exif.iso_speed, exif.flash, exif.color_space, exif.pixel_x_dimension,
                   exif.pixel_y_dimension, exif.exposure_mode, exif.white_balance}),
            (Words{200, 25, 65535, 4000, 70000, 12, 13}));
  EXPECT_EQ(words(exif.exposure_time), (Words{1, 250}));
  EXPECT_EQ(words(exif.f_number), (Words{28, 10}));
  EXPECT_EQ(words(exif.shutter_speed), (Words{797, 100}));
  EXPECT_EQ(words(exif.exposure_bias), (Words{-2u, 3}));
  EXPECT_EQ(words(exif.focal_length), (Words{350, 11}));
  EXPECT_EQ(words(exif.digital_zoom_ratio), (Words{5, 4}));
  EXPECT_EQ(Bytes(exif.exif_version, exif.exif_version + 4), bytes_of("0230"));
  EXPECT_STREQ(exif.date_time_original, "2020:01:02 03:04:05");
  EXPECT_STREQ(exif.date_time_digitized, "2021:06:07 08:09:10");
}

void expect_gps_values(const GpsInfo& gps, uint32_t method_size) {
  EXPECT_EQ(words(gps.version_id), (Words{2, 3, 0, 1}));
  EXPECT_STREQ(gps.latitude_ref, "S");
  EXPECT_EQ(words(gps.latitude), (Words{37, 1, 33, 1, 1234, 100}));
  EXPECT_STREQ(gps.longitude_ref, "E");
  EXPECT_EQ(words(gps.longitude), (Words{127, 1, 2, 1, 56, 10}));
  EXPECT_EQ(gps.altitude_ref, 1);
  EXPECT_EQ(words(gps.altitude), (Words{88, 3}));
  EXPECT_EQ(words(gps.time_stamp), (Words{23, 1, 59, 1, 58, 1}));
  EXPECT_STREQ(gps.map_datum, "WGS-84");
  EXPECT_STREQ(gps.date_stamp, "2020:01:02");
  // Compares one byte more than the reported size, since the reader has to add a terminating zero
  // that the size does not count.
  EXPECT_EQ(Bytes(gps.processing_method, gps.processing_method + method_size + 1),
            kMethod + Bytes{0});
}

// `input` is what the record's offsets count from.
void expect_full_record(const ExifInfo* exif, const Bytes& input) {
  // A failed ASSERT leaves this function only; the calling test goes on.
  ASSERT_TRUE(exif && exif->gps && exif->exif_version && exif->thumbnail_data);
  expect_picture_values(*exif);
  expect_camera_values(*exif);
  expect_gps_values(*exif->gps, exif->gps_processing_method_size);
  const ThumbnailInfo& t = exif->thumbnail;
  // IFD1 has no tag for the width, the height or the compression. The 16 by 8 is the size of the
  // thumbnail JPEG itself, and the reader has to fill in the compression, 6, without a tag.
  EXPECT_EQ((Words{t.found, t.width, t.height, t.compression, t.photometric, t.tag_4173, t.planar,
                   t.x_res_num, t.x_res_den, t.y_res_num, t.y_res_den}),
            (Words{1, 16, 8, 6, 6, 9, 2, 72, 1, 96, 2}));
  // Counts from the start of the input, not from the TIFF block that holds the tag.
  EXPECT_EQ(t.offset, offset_of(thumbnail_jpeg(), input));
  EXPECT_EQ(Bytes(exif->thumbnail_data, exif->thumbnail_data + t.length), thumbnail_jpeg());

  // In an APP1 segment the two length bytes stand right before "Exif\0\0".
  const uint32_t length_field = offset_of(bytes_of("Exif\0\0"), input) - 2;
  // Segment lengths are big-endian whatever the byte order of the block: 0x01 and 0x2C make 300.
  EXPECT_EQ(exif->app1_length, input[length_field] * 256u + input[length_field + 1]);
  // The position counts from the length field to the two bytes of the orientation. The 6 is in the
  // first of them in little-endian order and in the second in big-endian order, hence the added 1.
  EXPECT_EQ(input[length_field + exif->orientation_pos + !exif->little_endian], 6);
}

// The length counts its own 2 bytes and the 6 of "Exif\0\0", so a block of 500 bytes gives 508.
Bytes app1_of(const Bytes& block) {
  return Bytes{0xFF, 0xE1} + number(block.size() + 8, 2) + exif_segment(block).payload;
}

// The buffer goes when this returns, and the caller looks at the record later. Texts and thumbnail
// must therefore be copies, not pointers into the segment.
ExifPtr read_segment(const Bytes& segment) {
  const GuardedBuffer guarded(segment);
  return ExifPtr(DORVJ_CreatExifInfoUseExifBuffer(guarded.data(), guarded.size()));
}

ExifPtr read_block(const Bytes& block) { return read_segment(app1_of(block)); }

TEST(ExifReader, ReadsEveryFieldInBothByteOrdersFromEveryInput) {
  for (const bool little_endian : {true, false}) {
    const Bytes block = full_block(little_endian);
    expect_full_record(read_block(block).get(), app1_of(block));

    // Another APP1 comes first and pushes the block across the end of a window.
    const Bytes jpeg = jpeg_with({{0xE1, Bytes(16000, 'x')}, exif_segment(block)});
    for (InputKind kind : kAllInputs) {
      SCOPED_TRACE(name_of(kind));
      expect_full_record(ExifPtr(DORVJ_CreatExifInfo(AnyInput(jpeg, kind).info())).get(), jpeg);
      // A second input, because the bare stream was used up by the query above.
      const AnyInput input(jpeg, kind);
      OwnedReader reader = input.reader();
      EXPECT_EQ(read_exif_orientation(reader), 6u);
    }
  }
}

TEST(ExifReader, StartsAtTheStreamOffset) {
  const Bytes bytes = Bytes(50) + jpeg_with({exif_segment(full_block(true))});
  const AnyInput input(bytes);
  // From byte 0 the query meets the 50 zeros in place of a JPEG and gives nothing.
  EXPECT_EQ(DORVJ_CreatExifInfo(input.info()), nullptr);
  input.info()->stream_offset = 50;
  // The expected offsets still count from the first of all the bytes, including the 50 that are
  // skipped.
  expect_full_record(ExifPtr(DORVJ_CreatExifInfo(input.info())).get(), bytes);

  const ExifPtr exif(make_owned<ExifInfo>().release());
  OwnedReader reader = input.reader(50);
  // The other way in: the caller supplies the record, and a reader that already stands at byte 50.
  EXPECT_EQ(DORVJ_GetTiffInfo(&reader, exif.get()), 1u);
  expect_full_record(exif.get(), bytes);
}

TEST(ExifReader, GivesNothingWithoutAWholeValidBlock) {
  const Bytes block = full_block(true);
  Bytes cut = jpeg_with({exif_segment(block)});
  // The marker, the length and the rest in front of the block take at least 12 bytes, so the cut
  // removes the end of the block while the segment still promises all of it.
  cut.resize(block.size());
  // The last two blocks have a broken header each: one has the 42 in the byte order that does not
  // go with "II", and the other puts its first directory at 10, which is just past its 10 bytes.
  for (const Bytes& jpeg :
       {make_jpeg(), cut, jpeg_with({exif_segment(bytes_of("II\0*\0\0\0\x08.."))}),
        jpeg_with({exif_segment(bytes_of("II*\0\x0A\0\0\0.."))})}) {
    for (InputKind kind : kAllInputs) {
      const AnyInput input(jpeg, kind);
      input.info()->io->size += kind == InputKind::kStream ? 9999 : 0;  // promises more than it has
      EXPECT_EQ(DORVJ_CreatExifInfo(input.info()), nullptr) << name_of(kind);
    }
    const AnyInput input(jpeg);
    OwnedReader reader = input.reader();
    EXPECT_EQ(read_exif_orientation(reader), 0u);
  }
  Bytes segment = app1_of(block);
  // One byte less than the length field says.
  segment.pop_back();
  EXPECT_EQ(read_segment(segment), nullptr);
  EXPECT_EQ(DORVJ_CreatExifInfoUseExifBuffer(nullptr, 100), nullptr);
  EXPECT_EQ(DORVJ_DestroyExifInfo(nullptr), 0u);
}

TEST(ExifReader, DecodesEachFormOfEntry) {
  const TiffBuilder t(false);
  // The block has an 8-byte header, a 2-byte count, one 12-byte entry and a 4-byte link, 26 in
  // all. The entry starts at 10 and its value field 8 bytes later, at 18.
  constexpr uint32_t kValueField = 18;
  constexpr uint32_t kBlockBytes = 26;
  // Four raw bytes in the entry give the position of the value field, a lone short or long gives
  // its number, and a longer value gives its offset. Five bytes at 21 end exactly at 26 and are
  // taken; at 22 they would end at 27. In 32 bits the last two cases would both wrap to 8 and seem
  // to fit. Two shorts and type 13 are refused.
  const struct {
    TiffBuilder::Entry entry;
    std::optional<uint32_t> value;
  } cases[] = {
      {t.raw(1, 7, {1, 2, 3, 4}), kValueField},
      {t.pointing(1, 2, 5, kBlockBytes - 5), kBlockBytes - 5},
      {t.pointing(1, 2, 5, kBlockBytes - 4), {}},
      {t.shorts(1, {0x1234}), 0x1234},
      {t.shorts(1, {0, 1}), {}},
      {t.one_long(1, 0x12345678), 0x12345678},
      {t.pointing(1, 5, 1, kBlockBytes - 8), kBlockBytes - 8},
      {t.pointing(1, 13, 1, 0), {}},
      {t.pointing(1, 2, 16, UINT32_MAX - 7), {}},  // offset + size would wrap
      {t.pointing(1, 5, 0x20000001, 0), {}},       // count x 8 would wrap
  };
  for (const auto& test : cases) {
    const Bytes block = TiffBuilder(false).finish({test.entry});
    ExifField field;
    // The entry is at 10, and the 0 after the size asks for big-endian order, as the builder was
    // given.
    const bool usable = DORVJ_ReadExifField(block.data(), 10, kBlockBytes, 0, &field);
    EXPECT_EQ(usable ? std::optional(field.value) : std::nullopt, test.value) << &test - cases;
  }
}

TEST(ExifReader, LeavesOutWhatIsMalformed) {
  // The date is one character short of the 20 bytes with terminator that Exif asks for. The ISO
  // value has three numbers, of which the first is used. The exposure bias is given as an unsigned
  // rational where a signed one is required.
  TiffBuilder t;
  const uint32_t camera = t.add_ifd({t.text(36867, "2020:01:02 03:04:0"),
                                     t.shorts(34855, {400, 1, 2}), t.rationals(37380, {1, 3})});
  // Two letters without a terminator: the second gives way to it, and "N" is left.
  const uint32_t gps = t.add_ifd({t.raw(1, 2, bytes_of("NN"))});
  // The thumbnail claims 5000 bytes, far more than the block has.
  const uint32_t ifd1 = t.add_ifd({t.one_long(513, 8), t.one_long(514, 5000)});
  const Bytes block =
      t.finish({t.text(271, "First"), t.text(271, "Second"), t.one_long(274, 6),
                t.pointing(272, 2, 9, 9999), t.one_long(34665, camera), t.one_long(34853, gps)},
               ifd1);
  const ExifPtr exif = read_block(block);
  // Of two entries with the same tag the later one wins.
  EXPECT_STREQ(exif->make, "Second");
  EXPECT_EQ(exif->model, nullptr);
  EXPECT_EQ(exif->date_time_original, nullptr);
  // The or is 0 only if all three are. The orientation is refused because it is a long, and the
  // segment length stays 0 along with it.
  EXPECT_EQ(exif->orientation | exif->app1_length | exif->exposure_bias[0], 0u);
  EXPECT_EQ(exif->iso_speed, 400u);
  EXPECT_STREQ(exif->gps->latitude_ref, "N");
  EXPECT_EQ(exif->thumbnail_data, nullptr);

  GpsInfo alone{};
  // The result is 0 although the directory was read, as the next line shows.
  EXPECT_EQ(DORVJ_ReadGpsIFDInfo(block.data(), gps, block.size(), 1, &alone), 0u);
  EXPECT_STREQ(alone.latitude_ref, "N");
}

TEST(ExifReader, GivesUpIfd0AfterASubDirectoryWithALink) {
  TiffBuilder t;
  // The camera directory ends with a link to 8 instead of 0. It is read itself, so the flash is
  // there, but the entries of IFD0 that follow it are given up, the GPS pointer among them.
  const uint32_t camera = t.add_ifd({t.shorts(37385, {1})}, 8);
  const ExifPtr exif = read_block(t.finish({t.one_long(34665, camera), t.one_long(34853, 8)}));
  EXPECT_EQ(exif->flash, 1u);
  EXPECT_EQ(exif->gps, nullptr);
}

TEST(ExifReader, BoundsTheWorkThatPointersCanCause) {
  TiffBuilder t;
  // One hundred texts of 1000 bytes in a directory to which IFD0 points a hundred times. Following
  // every pointer would mean 10,000 copies out of one small segment.
  const uint32_t gps = t.add_ifd(std::vector(100, t.pointing(18, 2, 1000, 0)));
  const Bytes segment = app1_of(t.finish(std::vector(100, t.one_long(34853, gps))));
  // Set up after the segment is built, so that only the reading draws on the 1000 allocations.
  const InjectedFault budget(Resource::kMemory, 1000);
  EXPECT_NE(read_segment(segment), nullptr);
  EXPECT_FALSE(budget.struck());
}

// Guard pages and the sanitizers do most of the judging.
TEST(ExifReader, SurvivesDamageAndLackOfMemory) {
  const Bytes block = full_block(true);
  // Begins after the 8-byte header. With that intact, a damaged byte may cost fields, but there
  // must still be a record.
  for (size_t at = 8; at < block.size(); ++at) {
    for (const uint8_t byte : {0x00, 0xFF}) {
      Bytes damaged = block;
      damaged[at] = byte;
      EXPECT_NE(read_block(damaged), nullptr);
    }
    // The block cut off before this byte, under a length that fits what is left. Whether there is
    // a record is not judged.
    read_block(Bytes(block.begin(), block.begin() + at));
  }
  const Bytes jpeg = jpeg_with({exif_segment(block)});
  // All attempts share one stream, so each must leave it fit for the next, even after a failure
  // halfway.
  const AnyInput input(jpeg, InputKind::kStream);
  const auto attempt = [&](const InjectedFault& fault) {
    const ExifPtr exif(DORVJ_CreatExifInfo(input.info()));
    // After a failed allocation the record may be missing or incomplete, so its values are checked
    // only when none has failed.
    if (!fault.struck()) expect_full_record(exif.get(), jpeg);
  };
  for_each_fault(Resource::kMemory, attempt, /*lasting=*/false);
}

TEST(TiffFile, FindsAnEmbeddedJpegBehindSubDirectoriesEvenCircularOnes) {
  for (InputKind kind : kSeekableInputs) {
    // Little-endian for the path and big-endian for the others, so both orders are covered.
    TiffBuilder t(kind == InputKind::kPath);
    constexpr uint32_t kFar = 20000;
    // The list of sub-directories: the offset 20000, then a 0. At 8 bytes it is too long for the
    // entry, which has to point to it.
    const uint32_t list = t.add(t.one_long(0, kFar).data + Bytes(4));
    Bytes file = t.finish({t.pointing(330, 4, 2, list)}, 77);
    // Pads the file so that the next directory starts exactly at 20000, far from the first.
    t.add(Bytes(kFar - t.size()));
    // This directory names itself as its sub-directory twice, before and after the tag with the
    // JPEG offset. The search has to end and still find 4242.
    const Bytes far =
        t.finish({t.one_long(330, kFar), t.one_long(513, 4242), t.one_long(330, kFar)});
    // Only the tail is taken from the second result, so the header in front still points to the
    // first directory.
    file = file + Bytes(far.begin() + file.size(), far.end());

    const AnyInput input(file, kind);
    OwnedReader reader = input.reader();
    EXPECT_EQ(DORVJ_ReadTiffInfo(input.info(), &reader, 0, file.size(), 0), 1u);
    EXPECT_EQ(input.info()->stream_offset, 4242);
    reader = input.reader();
    // The first directory starts right behind the 8 bytes of the list. What comes back is its link
    // to the next one, the 77 given above.
    EXPECT_EQ(DORVJ_ReadTiffIFDInfo(input.info(), &reader, list + 8, file.size(),
                                    kind == InputKind::kPath, 0),
              77u);
  }
  // A JPEG has no TIFF header, so the search gives 0.
  const AnyInput jpeg(thumbnail_jpeg());
  OwnedReader reader = jpeg.reader();
  EXPECT_EQ(DORVJ_ReadTiffInfo(jpeg.info(), &reader, 0, reader.size, 0), 0u);
  EXPECT_EQ(DORVJ_DecodeUncompressThumbnail(), 1u);
}

}  // namespace
}  // namespace xjpeg::testing
