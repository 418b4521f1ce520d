// Segments that start at stored resume points, and the region map that a band decode leaves.
#include <cstring>
#include <thread>

#include "band_model.h"
#include "decoder/control/bands/band_buffer.h"
#include "decoder/control/bands/mid_point_blob.h"
#include "decoder/frontend/dec_record.h"
#include "platform/arithmetic.h"

namespace xjpeg::testing {
namespace {

// With 4:2:0 sampling an iMCU row covers 16 picture rows, so the 203 rows make 13 iMCU rows,
// numbered 0 to 12, and the last one holds only 11 rows (12 * 16 = 192). Tests below that name a
// row number outright depend on this height.
constexpr Size kImage{290, 203};  // wide enough for a second column in the map
constexpr int kWithMap = XJPEG_ITER_BANDS | XJPEG_ITER_BUILD_MAP;
// The stored points cut the picture into one more segment than there are points. Segment 1 starts
// at row 0, and segment s above it starts at the row that TOVEKDORV_GetJPEGMidPoint gives for s -
// 1.
constexpr int kSegments = XJPEG_MAX_MID_POINTS + 1;

// Each side is rounded on its own, so the result is only nearly in proportion to the frame: a
// third of it would be 96.67 x 67.67.
Size reduced(int divisor) {
  return {divide_nearest(kImage.width, divisor), divide_nearest(kImage.height, divisor)};
}

// The size is set after the caller's options, so a test can vary anything but the size. The 4:2:0
// default holds only when no options are passed; make_file({.progressive = true}) gets the
// sampling that JpegOptions itself starts with.
Bytes make_file(JpegOptions options = {.sampling = k420}) {
  options.width = kImage.width;
  options.height = kImage.height;
  return make_jpeg(options);
}

template <class Change>
Bytes with_point_changed(Bytes blob, int index, Change change) {
  // A blob is an int32_t count followed by packed MidPoint records, so point 3 starts at byte 4 +
  // 3 * sizeof(MidPoint). The index is not checked here and must be below the stored count.
  uint8_t* stored = &blob[sizeof(int32_t) + index * sizeof(MidPoint)];
  MidPoint point;
  // The record is copied out and back because its place in the byte array need not be aligned for
  // a MidPoint.
  std::memcpy(&point, stored, sizeof point);
  change(point);
  std::memcpy(stored, &point, sizeof point);
  return blob;
}

void expect_map_serves_regions(const BandRecord& record, const Bytes& jpeg) {
  // A failed ASSERT leaves only this helper, so the caller's test goes on after it.
  ASSERT_NE(record->kept_jpeg_info, nullptr);
  const Bytes whole = decode_whole(jpeg, XJPEG_RGBA8888, kImage).pixels;
  // The last 20 columns, 270 to 289, over the full height: a map that lacks a row, or whose
  // entries right of the first map column are wrong, shows up here.
  const Rect column{270, 0, 20, kImage.height};
  EXPECT_TRUE(record.decode_region(kImage, column, 1) == crop(whole, kImage.width, 4, column));
}

TEST(Segments, JoinToThePictureInAnyOrder) {
  const JpegOptions files[] = {{.sampling = k420},
                               {.sampling = k422, .restart_interval = 7},
                               {.color = FixtureColor::kGray, .sampling = k420}};
  for (const JpegOptions& options : files) {
    const Bytes jpeg = make_file(options);
    // The points are saved at an eighth but used at every divisor below, so what is stored must
    // not depend on the output scale.
    const Bytes blob = save_mid_points(jpeg, reduced(8));
    for (const int divisor : {1, 2, 3, 4, 8}) {
      for (const PixelFormat format : {XJPEG_RGB565, XJPEG_I420, XJPEG_NV21}) {
        SCOPED_TRACE(::testing::Message() << "format " << format << " at 1/" << divisor);
        const WholePicture whole = decode_whole(jpeg, format, reduced(divisor), XJPEG_FIT_STRETCH);
        // Odd divisors read the file by its path and even ones from memory, which covers both
        // inputs without doubling the loops.
        const BandRecord record(jpeg, format, XJPEG_FIT_STRETCH,
                                divisor % 2 ? InputKind::kPath : InputKind::kMemory);
        ASSERT_EQ(record.prepare(whole.size, blob), XJPEG_ITER_DONE);
        EXPECT_TRUE(record.margin_bands_join(whole, 24));
        // Without a map to keep, the state of the first segment must be gone as soon as its last
        // band is out.
        EXPECT_EQ(record->iter_state, nullptr);
        // The order is neither rising nor falling, so no segment can lean on state that its
        // neighbour above left behind.
        for (const int segment : {4, 2, 5, 3}) {
          // The row is counted in rows of the reduced output, not of the frame, and so can index
          // the picture decoded at the same divisor.
          const int row = TOVEKDORV_GetJPEGMidPoint(record.get(), divisor, segment - 1);
          ASSERT_GT(row, 0);
          EXPECT_TRUE(record.margin_bands_join(whole, 24, segment, row));
          EXPECT_EQ(record->mid_segment_row, row);
        }
      }
    }
  }
}

TEST(Segments, SayWhereTheyStartInAResampledOrCroppedPicture) {
  const Bytes jpeg = make_file();
  const Bytes blob = save_mid_points(jpeg, kImage, 2);
  // Frame row 144 is the top of iMCU row 9. Stretching 203 rows to 120 puts it at 144 * 120 / 203
  // = 85.1, so 85; stretching to 406 doubles it to 288. The crop to 103 rows keeps the scale and
  // cuts (203 - 103) / 2 = 50 rows off the top, which leaves 144 - 50 = 94.
  const struct {
    DecOption fit;
    Size size;
    int row;  // of frame row 144
  } cases[] = {{XJPEG_FIT_STRETCH, {170, 120}, 85},
               {XJPEG_FIT_STRETCH, {300, 406}, 288},
               {XJPEG_FIT_CROP, {290, 103}, 94}};
  for (const auto& [fit, size, row] : cases) {
    const BandRecord record(jpeg, XJPEG_RGBA8888, fit);
    ASSERT_EQ(record.prepare(size, blob), XJPEG_ITER_DONE);
    EXPECT_TRUE(record.margin_bands_join(decode_whole(jpeg, XJPEG_RGBA8888, size, fit), 5, 3, row));
    EXPECT_EQ(record->mid_segment_row, row);
  }
}

TEST(Segments, SayWhereTheyStartAtEveryCallWhenTheyTakeTurns) {
  const Bytes jpeg = make_file();
  const BandRecord record(jpeg);
  ASSERT_EQ(record.prepare(kImage, save_mid_points(jpeg, kImage)), XJPEG_ITER_DONE);
  const GuardedBuffer band(margin_band_bytes(XJPEG_RGBA8888, kImage.width, 8));
  // mid_segment_row is one field of the record that all segments share. Each call has to write it
  // anew, or the return to segment 2 would still show the row of segment 3.
  for (const int segment : {2, 3, 2}) {
    // Eight rows are far fewer than either segment holds, so every one of these calls must answer
    // that more bands follow.
    EXPECT_EQ(TOVEKDORV_DecodeJPEGMidpIter4KVR(record.get(), band.data(), kImage.width,
                                               kImage.height, XJPEG_ITER_BANDS, segment, 8),
              XJPEG_ITER_AGAIN);
    EXPECT_EQ(record->mid_segment_row, TOVEKDORV_GetJPEGMidPoint(record.get(), 1, segment - 1));
  }
}

// Segment 3 makes a call of its own, on another thread, while segment 2's call checks its progress.
struct NestedCalls {
  // The progress check is a plain function pointer that cannot capture anything, so the record and
  // the flag reach it through static members. The flag is never reset, which allows one test to
  // use it once.
  static inline const BandRecord* record = nullptr;
  static inline bool nested = false;

  static IterStatus call(int segment) {
    const GuardedBuffer band(margin_band_bytes(XJPEG_RGBA8888, kImage.width, 8));
    return TOVEKDORV_DecodeJPEGMidpIter4KVR(record->get(), band.data(), kImage.width, kImage.height,
                                            XJPEG_ITER_BANDS, segment, 8);
  }
  static uint32_t check(DecInfo*, uint32_t) {
    // The flag is set before the thread starts. Should segment 3's call reach this check too, it
    // finds the flag set and does not start a further thread. The join makes segment 3 finish its
    // call while segment 2 is still inside its own.
    if (!std::exchange(nested, true)) std::thread(call, 3).join();
    return 1;
  }
};

TEST(Segments, SayWhereTheyStartAtEveryCallWhenAnotherRunsMeanwhile) {
  const Bytes jpeg = make_file();
  const BandRecord record(jpeg);
  ASSERT_EQ(record.prepare(kImage, save_mid_points(jpeg, kImage)), XJPEG_ITER_DONE);
  NestedCalls::record = &record;
  record->check_fn = NestedCalls::check;
  ASSERT_EQ(NestedCalls::call(2), XJPEG_ITER_AGAIN);
  EXPECT_TRUE(NestedCalls::nested);
  // Segment 3 wrote the shared field in the middle of this call, so segment 2 has to set it after
  // its decoding, not only on entry.
  EXPECT_EQ(record->mid_segment_row, TOVEKDORV_GetJPEGMidPoint(record.get(), 1, 1));
}

TEST(Segments, DoNotReadTheDataAboveTheirEntry) {
  const Bytes jpeg = make_file();
  Bytes damaged = jpeg;
  // The points come from the intact file. Overwriting keeps the length, which a stored point is
  // checked against, and 0x55 brings in no marker. Only a segment that starts reading at its own
  // entry behind byte 1499 can still match the intact picture.
  std::fill_n(damaged.begin() + 1000, 500, 0x55);
  const BandRecord record(damaged);
  ASSERT_EQ(record.prepare(kImage, save_mid_points(jpeg, kImage)), XJPEG_ITER_DONE);
  const WholePicture whole = decode_whole(jpeg, XJPEG_RGBA8888, kImage);
  EXPECT_TRUE(
      record.margin_bands_join(whole, 32, 3, TOVEKDORV_GetJPEGMidPoint(record.get(), 1, 2)));
}

TEST(Segments, RunOnThreadsOfTheirOwnAndLeaveOneMap) {
  const Bytes jpeg = make_file();
  const WholePicture whole = decode_whole(jpeg, XJPEG_RGBA8888, kImage);
  for (const InputKind input : {InputKind::kMemory, InputKind::kPath}) {
    const BandRecord record(jpeg, XJPEG_RGBA8888, 0, input);
    ASSERT_EQ(record.prepare(kImage, save_mid_points(jpeg, kImage)), XJPEG_ITER_DONE);
    std::vector<std::thread> threads;
    for (int segment = 1; segment <= kSegments; ++segment) {
      // The segment number is captured by value because the loop changes it while earlier threads
      // run. Everything else is shared by reference and outlives the threads, which are joined
      // before the map is read.
      threads.emplace_back([&, segment] {
        const int row = segment == 1 ? 0 : TOVEKDORV_GetJPEGMidPoint(record.get(), 1, segment - 1);
        EXPECT_TRUE(record.margin_bands_join(whole, 16, segment, row, kWithMap));
      });
    }
    for (std::thread& thread : threads) thread.join();
    expect_map_serves_regions(record, jpeg);
    // Abort answers DONE because the first segment has delivered all its bands by now; it also
    // releases the map.
    EXPECT_EQ(TOVEKDORV_AbortJPEGIter(record.get()), XJPEG_ITER_DONE);
  }
}

TEST(Segments, OfAProgressiveFrameAreAllTheFirst) {
  const Bytes jpeg = make_file({.progressive = true});
  const BandRecord record(jpeg);
  // These points belong to another, sequential file. For a progressive frame that is no error: the
  // points are ignored, their rows read as 0, and segment 3 delivers the whole picture from its
  // top.
  ASSERT_EQ(record.prepare(kImage, save_mid_points(make_file(), kImage)), XJPEG_ITER_DONE);
  EXPECT_EQ(TOVEKDORV_GetJPEGMidPoint(record.get(), 1, 2), 0);
  EXPECT_TRUE(
      record.margin_bands_join(decode_whole(jpeg, XJPEG_RGBA8888, kImage), 50, 3, 0, kWithMap));
  // Even though a map was asked for, a finished progressive band decode leaves no state behind to
  // abort.
  EXPECT_EQ(TOVEKDORV_AbortJPEGIter(record.get()), XJPEG_ITER_NO_STATE);
}

TEST(Segments, ThatCannotBeHadFailAlone) {
  const Bytes jpeg = make_file();
  // Of the two stored points the second is blanked, so segment 2 has an entry and segment 3 has
  // none.
  const Bytes blob =
      with_point_changed(save_mid_points(jpeg, kImage, 2), 1, [](MidPoint& point) { point = {}; });
  const BandRecord record(jpeg, XJPEG_RGBA8888, 0, InputKind::kFile);
  ASSERT_EQ(record.prepare(kImage, blob), XJPEG_ITER_DONE);
  // Index 0 still gives a row, while a divisor of 0, the blanked point and the numbers outside the
  // stored ones all give 0.
  EXPECT_EQ(TOVEKDORV_GetJPEGMidPoint(record.get(), 2, 0), 40);
  EXPECT_EQ(TOVEKDORV_GetJPEGMidPoint(record.get(), 0, 1), 0);
  for (const int index : {-1, 2, 3, 5})
    EXPECT_EQ(TOVEKDORV_GetJPEGMidPoint(record.get(), 1, index), 0);

  // The buffer has no bytes at all, so a call that wrote even one pixel before it failed would run
  // into the guard.
  const GuardedBuffer no_room(0);
  for (const int segment : {2, 3, 4, 6, INT32_MAX}) {  // a FILE, an empty slot, and beyond
    EXPECT_EQ(TOVEKDORV_DecodeJPEGMidpIter4KVR(record.get(), no_room.data(), kImage.width,
                                               kImage.height, XJPEG_ITER_BANDS, segment, 16),
              XJPEG_ITER_FAILED);
  }
  // The refused segments must leave the first one usable, so the whole picture is still read after
  // them.
  EXPECT_TRUE(record.margin_bands_join(decode_whole(jpeg, XJPEG_RGBA8888, kImage), 64));
  EXPECT_NE(record->kept_jpeg_info, nullptr);  // a point's row was asked for
}

TEST(StoredPoints, ThatDoNotFitTheInputAreRefused) {
  const Bytes jpeg = make_file();
  const Bytes blob = save_mid_points(jpeg, kImage);
  // Each change spoils one property of an otherwise fitting point. The last one names iMCU row 13,
  // the first number past the rows 0 to 12 of this 4:2:0 picture, in all three counters alike, so
  // only the comparison with the frame can refuse it.
  void (*const changes[])(MidPoint&) = {
      [](MidPoint& p) { ++p.input_size; },
      [](MidPoint& p) { ++p.image_height; },
      [](MidPoint& p) { p.input_position = p.input_size + 1; },
      [](MidPoint& p) { p.window_avail = UINT16_MAX; },
      [](MidPoint& p) { p.bit_count = 33; },
      [](MidPoint& p) { p.mcu_row_ctr = UINT32_MAX; },
      [](MidPoint& p) { p.mcu_row_ctr = p.input_imcu_row = p.imcu_row_ctr = 13; },
  };
  for (const auto change : changes) {
    const BandRecord record(jpeg);
    EXPECT_EQ(record.prepare(kImage, with_point_changed(blob, 3, change)), XJPEG_ITER_FAILED);
    // A refused blob must not leave a half-prepared decode behind.
    EXPECT_EQ(TOVEKDORV_AbortJPEGIter(record.get()), XJPEG_ITER_NO_STATE);
  }
}

TEST(StoredPoints, ThatFitButLieKeepEveryBandInsideItsBuffer) {
  const Bytes jpeg = make_file({.restart_interval = 5});
  const Bytes blob = save_mid_points(jpeg, kImage);
  Random random;
  for (int round = 0; round < 60; ++round) {
    const Bytes forged = with_point_changed(blob, round % 4, [&](MidPoint& p) {
      // This file does not take the 4:2:0 default. With iMCU rows of 8 its 203 rows make 26 of
      // them, so round % 26 stays inside the frame and the forged point passes every check of
      // prepare.
      p.mcu_row_ctr = p.input_imcu_row = p.imcu_row_ctr = round % 26;
      // The position lies inside the file but seldom where the row's data starts, and the restart
      // count and first DC predictor are random, so the decoder works on data that does not belong
      // to the row.
      p.input_position = random.between(1000, static_cast<int>(p.input_size));
      p.restarts_to_go = p.dc_predictors[0] = static_cast<int16_t>(random.next());
    });
    const Size size = reduced(round % 2 ? 8 : 4);
    const BandRecord record(jpeg, XJPEG_I420, XJPEG_FIT_STRETCH);
    ASSERT_EQ(record.prepare(size, forged), XJPEG_ITER_DONE);
    const GuardedBuffer band(margin_band_bytes(XJPEG_I420, size.width, 6));
    for (int segment = 2; segment <= kSegments; ++segment) {
      // The loop takes DONE and FAILED alike, since forged data may end either way. What counts is
      // that the guarded buffer holds and that the bands come to an end: at an eighth, 25 rows
      // allow the calls at 0, 6, 12, 18 and 24, and a sixth AGAIN fails the assertion.
      for (int row = 0;
           TOVEKDORV_DecodeJPEGMidpIter4KVR(record.get(), band.data(), size.width, size.height,
                                            kWithMap, segment, 6) == XJPEG_ITER_AGAIN;
           row += 6) {
        ASSERT_LT(row, size.height);
      }
    }
  }
}

TEST(StoredPoints, NeedABlobThatHoldsTheirCount) {
  const Bytes jpeg = make_file();
  const Bytes blob = save_mid_points(jpeg, kImage, 3);
  const Record record(jpeg);
  ASSERT_TRUE(load_mid_points(*record.get(), blob));

  Bytes room(blob.size() - 1);
  EXPECT_FALSE(store_mid_points(*record.get(), room));
  EXPECT_FALSE(load_mid_points(*record.get(), std::span(blob).first(blob.size() - 1)));
  // Three bytes are too few even for the count, and the blob of 0xFF bytes below holds a negative
  // one.
  EXPECT_FALSE(load_mid_points(*record.get(), std::span(blob).first(3)));
  EXPECT_FALSE(load_mid_points(*record.get(), Bytes(1000, 0xFF)));
  Bytes five(1000);
  five[0] = 5;
  EXPECT_FALSE(load_mid_points(*record.get(), five));

  // The store gives back the very blob that was loaded first, so the refused loads in between must
  // not have touched the record's points.
  room.resize(blob.size());
  EXPECT_TRUE(store_mid_points(*record.get(), room));
  EXPECT_EQ(room, blob);
}

TEST(BandMap, ServesRegionsAtWhateverScaleItWasBuilt) {
  const JpegOptions files[] = {{.sampling = k420},
                               {.restart_interval = 5},
                               {.sampling = k420, .scans = scan_per_component_script(3)}};
  for (const JpegOptions& options : files) {
    const Bytes jpeg = make_file(options);
    for (const Size size : {kImage, reduced(2), reduced(8), Size{100, 20}}) {
      const BandRecord record(jpeg, XJPEG_RGBA8888, XJPEG_FIT_CROP);
      ASSERT_EQ(record.prepare(size), XJPEG_ITER_DONE);
      EXPECT_TRUE(record.plain_bands_join(decode_whole(jpeg, XJPEG_RGBA8888, size, XJPEG_FIT_CROP),
                                          16, kWithMap));
      // With a map the finished state is not freed but becomes the kept one. Both fields then
      // point to the same object, which must be released only once.
      EXPECT_EQ(record->iter_state, record->kept_jpeg_info);
      // A call after the last band answers DONE before it looks at its buffer or size, which are
      // null and 0 here.
      EXPECT_EQ(TOVEKDORV_DecodeJPEGIter(record.get(), nullptr, 0, 0, kWithMap, 1),
                XJPEG_ITER_DONE);
      // The crop option belongs to the band decode; the region is compared with a picture decoded
      // without options.
      record->option = 0;
      expect_map_serves_regions(record, jpeg);
      EXPECT_EQ(TOVEKDORV_AbortJPEGIter(record.get()), XJPEG_ITER_DONE);
      EXPECT_EQ(record->region_map_cell, nullptr);
    }
  }
}

TEST(BandMap, IsCompletedWithoutReportingMoreRowsThanThereAre) {
  const Bytes jpeg = make_file();
  constexpr Size kMiddle{kImage.width, 4};
  const BandRecord record(jpeg, XJPEG_RGBA8888, XJPEG_FIT_CROP);
  ASSERT_EQ(record.prepare(kMiddle), XJPEG_ITER_DONE);
  // Only 4 rows from the middle of the frame are output, but the map needs all 203. The decoder
  // reads on below the picture, and a report of more than 4 rows would make this check return 0
  // and stop it.
  record->check_fn = [](DecInfo*, uint32_t rows) -> uint32_t { return rows <= kMiddle.height; };
  EXPECT_TRUE(record.plain_bands_join(decode_whole(jpeg, XJPEG_RGBA8888, kMiddle, XJPEG_FIT_CROP),
                                      4, kWithMap));
}

TEST(BandMap, OfAnotherSegmentDoesNotMakeTheFirstCountAsFinished) {
  const Bytes jpeg = make_file();
  const BandRecord record(jpeg);
  ASSERT_EQ(record.prepare(kImage, save_mid_points(jpeg, kImage, 1)), XJPEG_ITER_DONE);
  EXPECT_TRUE(record.margin_bands_join(decode_whole(jpeg, XJPEG_RGBA8888, kImage), 64, 2,
                                       TOVEKDORV_GetJPEGMidPoint(record.get(), 1, 1), kWithMap));
  // Segment 2 has run to its end and built a map, yet segment 1 has not delivered a band, so the
  // decode as a whole still counts as unfinished.
  EXPECT_EQ(TOVEKDORV_AbortJPEGIter(record.get()), XJPEG_ITER_AGAIN);
}

TEST(BandMap, IsCompletedByOneSegmentAloneAndFreedOnce) {
  const Bytes jpeg = make_file();
  const WholePicture whole = decode_whole(jpeg, XJPEG_RGBA8888, kImage);
  for (const int segment : {1, kSegments}) {
    const BandRecord record(jpeg);
    ASSERT_EQ(record.prepare(kImage, save_mid_points(jpeg, kImage)), XJPEG_ITER_DONE);
    const int row = segment == 1 ? 0 : TOVEKDORV_GetJPEGMidPoint(record.get(), 1, segment - 1);
    EXPECT_TRUE(record.margin_bands_join(whole, 16, segment, row, kWithMap));
    // The last segment alone must also map the rows above its own start, since the region spans
    // the full height.
    expect_map_serves_regions(record, jpeg);
    TOVEKDORV_DestroyJpegInfo(record.get());
    // The record's own destructor runs after this explicit destroy. The null pointer, in
    // iter_state for segment 1 and in the clone slot for the last segment, keeps it from freeing
    // the state again.
    EXPECT_EQ(segment == 1 ? record->iter_state : record->mid_clones[3], nullptr);
  }
}

// A child made while the map lives decodes from it, until the band decode lets go of it.
TEST(BandMap, LeavesNothingToTheChildrenOfItsRecordOnceAborted) {
  constexpr Rect kTile{100, 50, 64, 32};
  const Bytes jpeg = make_file();
  const WholePicture whole = decode_whole(jpeg, XJPEG_RGBA8888, kImage);
  const BandRecord record(jpeg);
  ASSERT_EQ(record.prepare(kImage), XJPEG_ITER_DONE);
  EXPECT_TRUE(record.plain_bands_join(whole, 16, kWithMap));
  // The option is set only after the bands are done, so that the children created below inherit a
  // record set to decode by map.
  record->option = XJPEG_OPTION_REGION_MAP;
  const auto tile = [&](const DecInfoPtr& child) {
    const GuardedBuffer out(4 * kTile.width * kTile.height);
    const int32_t result =
        TOVEKDORV_DecodeRegionBase(child.get(), out.data(), kImage.width, kImage.height);
    return result == 1 ? std::optional(out.bytes()) : std::nullopt;
  };
  const auto make_child = [&] {
    return DecInfoPtr(TOVEKDORV_CreateRegionDecoderInstance(record.get(), kTile.x, kTile.y,
                                                            kTile.width, kTile.height, 1));
  };
  // This child is made while the map exists but is first used after the abort. The temporary child
  // in the next statement shows that such children do decode as long as the map lives.
  const DecInfoPtr orphan = make_child();
  EXPECT_TRUE(tile(make_child()) == crop(whole.pixels, kImage.width, 4, kTile));
  EXPECT_EQ(TOVEKDORV_AbortJPEGIter(record.get()), XJPEG_ITER_DONE);
  // The abort must clear the pointer in children as well, or the orphan would decode from freed
  // memory.
  EXPECT_EQ(orphan->kept_jpeg_info, nullptr);
  EXPECT_FALSE(tile(orphan));
  EXPECT_EQ(TOVEKDORV_DestroyJpegInfo(orphan.get()), 1u);
}

}  // namespace
}  // namespace xjpeg::testing
