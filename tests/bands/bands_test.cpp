// Plain bands and margin bands against the whole picture, and the preparation before them.
#include "band_model.h"
#include "decoder/control/bands/band_buffer.h"
#include "decoder/control/bands/prepare.h"
#include "decoder/control/setup/request.h"

namespace xjpeg::testing {
namespace {

// Odd in both directions, so that 4:2:0 chroma has to round up to 38 by 34 and bands of an even
// height do not divide the picture evenly.
constexpr Size kImage{75, 67};
// Full size, each reduced scale, resampled down and up, and a single pixel.
constexpr Size kSizes[] = {kImage,   {38, 34}, {19, 17},   {9, 8},
                           {51, 45}, {23, 33}, {101, 151}, {1, 1}};

Bytes small_jpeg(bool progressive = false) {
  return make_jpeg({.width = kImage.width,
                    .height = kImage.height,
                    .sampling = k420,
                    .progressive = progressive});
}

void expect_both_forms_join(const Bytes& jpeg, PixelFormat format, Size size, int rows,
                            InputKind input = InputKind::kMemory) {
  SCOPED_TRACE(::testing::Message() << "format " << format << ", " << size.width << "x"
                                    << size.height << ", rows " << rows);
  // The reference and the bands must use the same fit. Stretching fills sizes of another shape,
  // such as 23 by 33, to their edges.
  const WholePicture whole = decode_whole(jpeg, format, size, XJPEG_FIT_STRETCH);
  const BandRecord record(jpeg, format, XJPEG_FIT_STRETCH, input);
  ASSERT_EQ(record.prepare(size), XJPEG_ITER_DONE);
  EXPECT_TRUE(record.plain_bands_join(whole, rows));
  // The last plain band has released the state, so the margin form needs a preparation of its own
  // on the same record.
  ASSERT_EQ(record.prepare(size), XJPEG_ITER_DONE);
  // A one-row margin, as for RGB565, gives rows + 1, an odd height that the plain form refuses. A
  // two-row margin, as for I420, gives rows itself, which stays even because half a chroma row is
  // refused.
  EXPECT_TRUE(record.margin_bands_join(whole, rows + 2 - margin_rows(format)));
  // Nothing is left to abort once the last band has been delivered.
  EXPECT_EQ(TOVEKDORV_AbortJPEGIter(record.get()), XJPEG_ITER_NO_STATE);
}

TEST(Bands, JoinToThePictureOfEveryKindOfFile) {
  for (const auto& [name, options] : file_kinds(kImage)) {
    SCOPED_TRACE(name);
    const Bytes jpeg = make_jpeg(options);
    // Files whose first component has a horizontal factor of 4 are refused by the preparation, so
    // there are no bands to compare.
    if (options.sampling[0].h == 4) {
      EXPECT_EQ(BandRecord(jpeg).prepare(kImage), XJPEG_ITER_FAILED);
      continue;
    }
    for (const Size size : kSizes) {
      expect_both_forms_join(jpeg, XJPEG_RGBA8888, size, 10);
      expect_both_forms_join(jpeg, XJPEG_I420, size, 16);
    }
  }
}

TEST(Bands, JoinInEveryFormatAtEveryBandHeight) {
  const Bytes jpeg = small_jpeg();
  for (const PixelFormat format : kOutputFormats) {
    // At a height of 67, plain bands of 2 rows take 34 calls, bands of 66 leave a single row for
    // the second call, and a band of 200 covers everything at once.
    for (const Size size : {kImage, Size{38, 34}, Size{23, 33}}) {
      // The last band is whole, holds one row that the margin has shown already, or is the first.
      for (const int rows : {2, 16, 32, 66, 200}) expect_both_forms_join(jpeg, format, size, rows);
    }
  }
}

TEST(Bands, ComeFromEveryKindOfInput) {
  // In bands of 64, the 300 rows make four full bands and a last one of 44.
  constexpr Size kSeveralWindows{400, 300};
  for (const bool progressive : {false, true}) {
    const Bytes jpeg = make_jpeg({.width = 400, .height = 300, .progressive = progressive});
    for (const InputKind input : kInputKinds) {
      expect_both_forms_join(jpeg, XJPEG_NV21, kSeveralWindows, 64, input);
    }
  }
}

TEST(Bands, HaveTheDocumentedBufferSizes) {
  // Two bytes for each of 5 pixels, and 7 rows with one margin row above and one below.
  EXPECT_EQ(margin_band_bytes(XJPEG_RGB565, 5, 7), 10u * 9);
  // The margin is two rows on each side, so 8 rows become 12 of luma and 6 of chroma; a chroma row
  // of 5 pixels rounds up to 3 samples in each of two planes.
  EXPECT_EQ(margin_band_bytes(XJPEG_I420, 5, 8), 5u * 12 + 2 * 3 * 6);
  // The same chroma in one plane: 3 pairs make 6 bytes a row.
  EXPECT_EQ(margin_band_bytes(XJPEG_NV12, 5, 8), 5u * 12 + 6 * 6);
  // Seven rows would need half a chroma row, and the size 0 says that no such band exists.
  EXPECT_EQ(margin_band_bytes(XJPEG_NV12, 5, 7), 0u);
  // Adding the margins to this height would overflow 32 bits; the answer is 0 here too.
  EXPECT_EQ(margin_band_bytes(XJPEG_GRAY8, 5, INT32_MAX), 0u);

  // With the picture's own height, a plain band lies at the top of each of its planes.
  const Bytes jpeg = small_jpeg();
  const Bytes whole = decode_whole(jpeg, XJPEG_NV21, kImage).pixels;
  const BandRecord record(jpeg, XJPEG_NV21);
  const GuardedBuffer band(plain_band_bytes(XJPEG_NV21, kImage, 8));
  constexpr int kLuma = 75 * 67;
  // All 67 luma rows have their place, 5025 bytes, but chroma has only the 4 rows of this band,
  // each of 38 pairs or 76 bytes: 5329 bytes in all.
  ASSERT_EQ(band.size(), kLuma + 76u * 4);
  ASSERT_EQ(record.prepare(kImage), XJPEG_ITER_DONE);
  EXPECT_EQ(TOVEKDORV_DecodeJPEGIter(record.get(), band.data(), 75, 67, XJPEG_ITER_BANDS, 8),
            XJPEG_ITER_AGAIN);
  // Chroma begins at the same offset in both buffers, since each has room for the full luma plane
  // before it.
  EXPECT_TRUE(std::equal(&band[kLuma], band.data() + band.size(), &whole[kLuma]));
}

TEST(Bands, FillAFullHeightBufferAsAWholeDecodeDoes) {
  const DecOption options[] = {XJPEG_FIT_CENTER, XJPEG_FIT_CROP, XJPEG_ROTATE_90, XJPEG_ROTATE_180,
                               XJPEG_ROTATE_270};
  for (const bool progressive : {false, true}) {
    const Bytes jpeg = small_jpeg(progressive);
    for (const DecOption option : options) {
      for (const PixelFormat format : {XJPEG_RGB565, XJPEG_I420}) {
        constexpr Size kBox{40, 61};
        const BandRecord record(jpeg, format, option);
        ASSERT_EQ(record.prepare(kBox), XJPEG_ITER_DONE);
        const auto pixels = record.into(kBox, [&](uint8_t* out) {
          IterStatus status = XJPEG_ITER_AGAIN;
          while (status == XJPEG_ITER_AGAIN) {
            // The pointer stays the same from call to call: in this mode the buffer stands for the
            // whole box and each strip of 6 rows goes to its own place in it.
            status = TOVEKDORV_DecodeJPEGIter(record.get(), out, kBox.width, kBox.height,
                                              XJPEG_ITER_FULL_HEIGHT, 6);
          }
          return status;
        });
        EXPECT_TRUE(pixels == decode_whole(jpeg, format, kBox, option).pixels)
            << "option " << option << ", format " << format;
      }
    }
  }
}

TEST(Bands, ACallThatCannotBeServedWritesNothingAndReleasesTheState) {
  constexpr auto plain = TOVEKDORV_DecodeJPEGIter;
  constexpr auto margin = TOVEKDORV_DecodeJPEGIter4KVR;
  // The defaults describe a request that fits the prepared picture; each case overrides only what
  // makes its call impossible to serve.
  const struct {
    const char* what;
    decltype(plain) call;
    Size size = kImage;
    int mode = XJPEG_ITER_BANDS;
    int rows = 16;
    PixelFormat format = XJPEG_RGBA8888;
    DecOption option = 0;
  } cases[] = {
      {.what = "odd rows", .call = plain, .rows = 15},
      {.what = "no rows", .call = plain, .rows = 0},
      {.what = "too narrow", .call = plain, .size = {74, 67}},
      {.what = "lower than the band", .call = plain, .size = {75, 15}},
      {.what = "lower than the picture", .call = plain, .size = {75, 66}, .mode = 0},
      {.what = "rotated", .call = plain, .option = XJPEG_ROTATE_180},
      {.what = "margins, full height", .call = margin, .mode = 0},
      {.what = "margins, negative rows", .call = margin, .rows = -2},
      {.what = "margins, too narrow", .call = margin, .size = {74, 67}},
      {.what = "margins, half a chroma row", .call = margin, .rows = 15, .format = XJPEG_NV12},
      {.what = "margins, rotated", .call = margin, .option = XJPEG_ROTATE_90},
  };
  const Bytes jpeg = small_jpeg();
  // With no bytes at all, any write would fall outside the buffer.
  const GuardedBuffer no_room(0);
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    const BandRecord record(jpeg, test.format, test.option);
    // Prepared at the picture's true size in each case, so a refusal comes from the band call and
    // not from the preparation.
    ASSERT_EQ(record.prepare(kImage), XJPEG_ITER_DONE);
    EXPECT_EQ(test.call(record.get(), no_room.data(), test.size.width, test.size.height, test.mode,
                        test.rows),
              XJPEG_ITER_FAILED);
    EXPECT_EQ(TOVEKDORV_AbortJPEGIter(record.get()), XJPEG_ITER_NO_STATE);
    // These arguments match the prepared size, yet the call has to fail because the refusal before
    // it took the state away.
    EXPECT_EQ(test.call(record.get(), no_room.data(), 75, 67, XJPEG_ITER_BANDS, 16),
              XJPEG_ITER_FAILED);
  }
}

TEST(Bands, TheTwoFormsCannotBeMixed) {
  const Bytes jpeg = small_jpeg();
  // Sized for the margin form, the larger of the two, so either call may write into it.
  const GuardedBuffer band(margin_band_bytes(XJPEG_RGBA8888, 75, 16));
  auto first = TOVEKDORV_DecodeJPEGIter, second = TOVEKDORV_DecodeJPEGIter4KVR;
  // The swap runs the test again with the margin form first.
  for (int order = 0; order < 2; ++order, std::swap(first, second)) {
    const BandRecord record(jpeg);
    ASSERT_EQ(record.prepare(kImage), XJPEG_ITER_DONE);
    EXPECT_EQ(first(record.get(), band.data(), 75, 67, XJPEG_ITER_BANDS, 16), XJPEG_ITER_AGAIN);
    EXPECT_EQ(second(record.get(), band.data(), 75, 67, XJPEG_ITER_BANDS, 16), XJPEG_ITER_FAILED);
  }
}

TEST(Preparation, PausesMoreOftenInLargerProgressiveFiles) {
  const struct {
    bool progressive;
    size_t file_size;
    Size size;
    // The number of scans read at each pause. An empty list means that the first call already
    // gives the final answer.
    std::vector<int> scans_at_pauses;
  } cases[] = {
      {false, 11 << 20, kImage, {}},
      {true, 4 << 20, kImage, {0, 1, 4}},
      {true, 10 << 20, kImage, {0, 1, 2, 3}},
      {true, (10 << 20) + 1, kImage, {0, 1, 2, 3, 5, 7}},
      {true, 4 << 20, {9, 8}, {}},
  };
  for (const auto& test : cases) {
    Bytes jpeg = small_jpeg(test.progressive);
    // The padding follows the end of the picture, so it changes the file's size but not its scans.
    jpeg.resize(test.file_size);
    const BandRecord record(jpeg);
    std::vector<int> scans;
    while (TOVEKDORV_PrepareJPEGIter(record.get(), test.size.width, test.size.height) ==
           XJPEG_ITER_AGAIN) {
      scans.push_back(record->iter_state->scans.scan_count);
    }
    EXPECT_EQ(scans, test.scans_at_pauses);
    // A finished preparation answers at once and does not look at the size, which would be refused
    // at the start.
    EXPECT_EQ(TOVEKDORV_PrepareJPEGIter(record.get(), 0, 0), XJPEG_ITER_DONE);
    // This answer means that there was a state to release, in contrast to XJPEG_ITER_NO_STATE.
    EXPECT_EQ(TOVEKDORV_AbortJPEGIter(record.get()), XJPEG_ITER_AGAIN);
  }
}

TEST(Preparation, CanBeDoneInItsSeparateSteps) {
  const Bytes jpeg = small_jpeg(true);
  const WholePicture whole = decode_whole(jpeg, XJPEG_RGBA8888, kImage);
  const BandRecord record(jpeg);
  EXPECT_EQ(TOVEKDORV_InitJPEGIter(record.get(), nullptr, 0, 67), 0);

  // The first band catches up on the scans.
  ASSERT_EQ(TOVEKDORV_InitJPEGIter(record.get(), nullptr, 9, 8), 1);
  // A second start replaces the first, so the bands below must come out at 75 by 67 and not at 9
  // by 8.
  ASSERT_EQ(TOVEKDORV_InitJPEGIter(record.get(), nullptr, 75, 67), 1);
  EXPECT_EQ(record->option, 0u);
  EXPECT_TRUE(record.plain_bands_join(whole, 32));

  // The band state reads through this input, so it has to stay open until the last band is
  // fetched.
  const Owned<DecodeInput> input = open_image(*record.get());
  ASSERT_EQ(DORVJ_JPEGDecIterInit(record.get(), &input->reader, nullptr, 75, 67), 1);
  ASSERT_EQ(DORVJ_JPEGDecIterInitProg(record->iter_state), DecodeStatus::kOk);
  // All ten scans are in before the first band, whereas the run above left them to that band.
  EXPECT_EQ(record->iter_state->scans.scan_count, 10);
  EXPECT_TRUE(record.plain_bands_join(whole, 32));

  DecodeParam param;  // the reader has left the header behind
  EXPECT_EQ(DORVJ_DecodeImageIterInit(record.get(), &input->reader, &param), DecodeStatus::kError);
}

}  // namespace
}  // namespace xjpeg::testing
