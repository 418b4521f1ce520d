// A band decode that is cancelled, runs out of data or runs out of memory. The leak checker of the
// sanitizer build is the judge of what it leaves behind.
#include <atomic>
#include <thread>

#include "band_model.h"
#include "decoder/control/bands/band_buffer.h"
#include "decoder/control/bands/mid_point_blob.h"
#include "decoder/frontend/dec_record.h"
#include "support/fault_injection.h"
#include "support/jpeg_surgery.h"

namespace xjpeg::testing {
namespace {

// Five bands of 32 rows, so a segment can be stopped while there is more to fetch.
constexpr Size kImage{96, 160};
constexpr int kRows = 32;
// Asking for the map as well makes the failing runs show that it too is released.
constexpr int kWithMap = XJPEG_ITER_BANDS | XJPEG_ITER_BUILD_MAP;

Bytes make_file(bool progressive) {
  return make_jpeg({.width = kImage.width, .height = kImage.height, .progressive = progressive});
}

// Runs one segment until it ends or fails. The buffer belongs to the call, so several threads can
// run segments of one record at once; its contents are not compared here.
IterStatus run_segment(const BandRecord& record, int segment) {
  const GuardedBuffer band(margin_band_bytes(record->out_format, kImage.width, kRows));
  IterStatus status = XJPEG_ITER_AGAIN;
  while (status == XJPEG_ITER_AGAIN) {
    status = TOVEKDORV_DecodeJPEGMidpIter4KVR(record.get(), band.data(), kImage.width,
                                              kImage.height, kWithMap, segment, kRows);
  }
  return status;
}

std::atomic<int> checks;

// Holds every decoding thread inside a band until the record is cancelled.
uint32_t wait_for_cancel(DecInfo* info, uint32_t) {
  // Counted before the wait, so the test can tell when every thread is held inside a band.
  ++checks;
  while (!is_cancelled(*info)) std::this_thread::yield();
  return 1;
}

TEST(BandFailure, ACancelFromAnotherThreadEndsEverySegmentWithinARow) {
  for (const bool progressive : {false, true}) {
    const Bytes jpeg = make_file(progressive);
    const int segments = progressive ? 1 : 3;
    const BandRecord record(jpeg);
    // Two resume points divide the baseline file into three segments; the progressive file gets
    // none and runs as one.
    ASSERT_EQ(record.prepare(kImage, save_mid_points(jpeg, kImage, segments - 1)), XJPEG_ITER_DONE);
    record->check_fn = wait_for_cancel;
    checks = 0;
    std::vector<std::thread> threads;
    for (int segment = 1; segment <= segments; ++segment) {
      threads.emplace_back(
          [&, segment] { EXPECT_EQ(run_segment(record, segment), XJPEG_ITER_CANCELLED); });
    }
    while (checks < segments) std::this_thread::yield();
    // By now each thread waits in the callback, so the cancel meets every segment in the middle of
    // a band.
    cancel_decode(*record.get());
    for (std::thread& thread : threads) thread.join();
    // Still one check for each segment: no thread went on to another after the cancel.
    EXPECT_EQ(checks, segments);
    EXPECT_EQ(record->mid_clones[0], nullptr);
    EXPECT_EQ(TOVEKDORV_AbortJPEGIter(record.get()), XJPEG_ITER_NO_STATE);
  }
}

TEST(BandFailure, AFileThatIsCutShortFailsAndLeavesNoMap) {
  const Bytes jpeg = make_file(false);
  const BandRecord record(truncated(jpeg, jpeg.size() / 2));
  // Half a file is enough for the preparation; the missing data shows only when the bands are
  // decoded.
  ASSERT_EQ(record.prepare(kImage), XJPEG_ITER_DONE);
  EXPECT_EQ(run_segment(record, 1), XJPEG_ITER_FAILED);
  EXPECT_EQ(record->region_map_cell, nullptr);
  EXPECT_EQ(TOVEKDORV_AbortJPEGIter(record.get()), XJPEG_ITER_NO_STATE);
}

TEST(BandFailure, AnyAllocationMayFail) {
  for (const bool progressive : {false, true}) {
    const Bytes jpeg = make_file(progressive);
    // One resume point gives two segments. It comes from a baseline file even when the file under
    // test is progressive.
    const Bytes blob = save_mid_points(make_file(false), kImage, 1);
    for (const bool lasting : {true, false}) {
      const int allocations = for_each_fault(
          Resource::kMemory,
          [&](const InjectedFault& fault) {
            // Created while the fault is active, so the record's own allocations are among those
            // that fail.
            const BandRecord record(jpeg, XJPEG_I420);
            const bool done = record.prepare(kImage, blob) == XJPEG_ITER_DONE &&
                              run_segment(record, 2) == XJPEG_ITER_DONE &&
                              (progressive || run_segment(record, 1) == XJPEG_ITER_DONE);
            // The run must succeed exactly when no allocation failed: a failure may be neither
            // swallowed nor reported without cause.
            EXPECT_NE(done, fault.struck());
          },
          lasting);
      // Guards against a loop that ends early and so proves next to nothing.
      EXPECT_GT(allocations, 20);
    }
  }
}

// The preparation too says that memory ran out, whichever allocation it was.
TEST(BandFailure, RunningOutOfMemoryIsReportedAsSuch) {
  const Bytes blob = save_mid_points(make_file(false), kImage, 1);
  for (const bool progressive : {false, true}) {
    const Bytes jpeg = make_file(progressive);
    // Each round lets one more allocation succeed before the fault. The loop ends with the first
    // round that finishes without reaching it.
    for (int successes = 0;; ++successes) {
      const BandRecord record(jpeg, XJPEG_I420);
      // Loaded before the fault is set, so only the allocations of the preparation are put to the
      // test.
      ASSERT_TRUE(load_mid_points(*record.get(), blob));
      const InjectedFault fault(Resource::kMemory, successes);
      IterStatus status = XJPEG_ITER_AGAIN;
      while (status == XJPEG_ITER_AGAIN) {
        status = TOVEKDORV_PrepareJPEGIter(record.get(), kImage.width, kImage.height);
      }
      if (!fault.struck()) break;
      if (status == XJPEG_ITER_FAILED) {
        EXPECT_EQ(gTOVEKDORV_Error, XJPEG_ERROR_OUT_OF_MEMORY) << "allocation " << successes;
      }
    }
  }
}

}  // namespace
}  // namespace xjpeg::testing
