// The steps that are there for callers who run the threads themselves.
#include <gtest/gtest.h>

#include <thread>

#include "decoder/control/parallel/band_pool.h"
#include "decoder/control/parallel/cooperative.h"
#include "decoder/control/parallel/hand_over.h"
#include "decoder/control/parallel/region_jobs.h"
#include "decoder/control/rows/mid_point.h"
#include "parallel/fixtures.h"
#include "support/log_capture.h"

namespace xjpeg::testing {
namespace {

// With 4:2:0 sampling an MCU row has 16 lines, so 200 lines make 13 rows, the last of them only
// half filled.
constexpr Size kSize{90, 200};

Bytes small_file(int restart_interval = 0) {
  return make_jpeg({.width = kSize.width,
                    .height = kSize.height,
                    .sampling = k420,
                    .restart_interval = restart_interval});
}

TEST(RowLoops, WriteTheRowsOrOnlyCountThem) {
  for (const Size size : {kSize, {45, 100}}) {
    const Record record(small_file());
    const Pass skipping(record, size);
    uint32_t rows = 0;
    // Asks for one more row each time and passes no output, so that the rows are counted but the
    // buffer keeps its fill pattern.
    while (DORVJ_ProcessDataSkipRow(skipping.get(), nullptr, &rows, rows + 1) !=
           DecodeStatus::kEnd) {
    }
    EXPECT_EQ(rows, size.height);
    EXPECT_EQ(skipping.pixels(), GuardedBuffer(skipping.pixels().size()).bytes());

    const Pass pass(record, size);
    const auto loop = [&] {
      return DORVJ_Decode_Dualcore_Nowait(record.get(), 0, pass.get(), size.height, size != kSize);
    };
    // The cancelled call must leave the pass untouched, because the same pass then has to produce
    // the whole picture.
    record->cancel = XJPEG_CANCELLED;
    EXPECT_EQ(loop(), DecodeStatus::kError);
    record->cancel = 0;
    EXPECT_EQ(loop(), DecodeStatus::kEnd);
    EXPECT_TRUE(pass.pixels() == record.decode(size));
  }
}

// Two passes into one buffer, each over a record of its own.
struct Partners {
  // The members depend on their order: the passes write into out and read from the records, and
  // the claims have one zeroed word for each output row of the first pass.
  Partners(const Bytes& jpeg, PixelFormat format, DecOption option, Size size)
      : out(buffer_bytes(format, size)),
        records{Record(jpeg, format, option), Record(jpeg, format, option)},
        passes{Pass(records[0], size, out.data()), Pass(records[1], size, out.data())},
        claims(passes[0]->geometry.scaled.height) {}

  void run(int index) {
    const bool scaled = passes[index]->geometry.scale.scale_code != kFullScale;
    // Both tasks name the first record and the same claims, whichever pass they drive. That is how
    // the two threads know of each other's strips.
    DualDecodeTask task{passes[index].get(), records[0].get(), claims.data(), 0, scaled};
    EXPECT_EQ(dualdecode_jpeg(&task), 0);
  }

  GuardedBuffer out;
  Record records[2];
  Pass passes[2];
  std::vector<uint32_t> claims;
};

TEST(Cooperative, TwoThreadsMakeThePlainPicture) {
  // The cases are full size, an exact half, a quarter turn, whose output is 200 x 90, and 0.7 of
  // the size, which needs resampling.
  const struct {
    PixelFormat format;
    DecOption option;
    Size size;
  } cases[] = {{XJPEG_RGBA8888, 0, kSize},
               {XJPEG_NV21, 0, {45, 100}},
               {XJPEG_RGB565, XJPEG_ROTATE_90, kSize.transposed()},
               {XJPEG_RGBA8888, 0, {63, 140}}};
  for (const auto& [format, option, size] : cases) {
    const Bytes jpeg = small_file(4);
    Partners partners(jpeg, format, option, size);
    partners.records[0]->check_fn = [](DecInfo*, uint32_t) -> uint32_t {
      return TOVEKDORV_OsSleep(200), 1;  // so that both get their turns
    };
    std::thread other([&] { partners.run(1); });
    partners.run(0);
    other.join();
    EXPECT_TRUE(partners.out.bytes() == Record(jpeg, format, option).decode(size)) << size.width;
  }
}

TEST(Cooperative, PassesOverClaimedStripsOrLeapsToThePublishedOne) {
  Partners partners(small_file(), XJPEG_GRAY8, 0, kSize);
  // Strips are 16 rows high, so these two claims cover rows 32 to 63, which the pass has to leave
  // unwritten. The refused row 96 then stops it there, with its resume point published.
  partners.claims[32] = partners.claims[48] = kClaimedRow;
  partners.claims[96] = kRefusedRow;
  partners.run(0);
  EXPECT_EQ(partners.passes[0]->main_buffer.output_scanline, 96);

  // The second pass would not get through this to row 96.
  auto* data = static_cast<uint8_t*>(partners.records[1]->io->source);
  // Zeros in the second record's own data keep its pass from decoding its way down, so it can
  // reach row 96 only through the published point. Row 96 has to be free again before that, or the
  // pass would have nothing to take.
  std::fill_n(data + partners.passes[1]->scan.resume.position, 200, 0);
  partners.claims[96] = kFreeRow;
  partners.run(1);

  Bytes expected = *Record(small_file(), XJPEG_GRAY8).decode(kSize);
  // Gray has one byte per pixel, so the 32 claimed rows are 32 x 90 bytes of fill. The rest comes
  // from the first pass above row 96 and from the second below.
  std::fill_n(&expected[32 * kSize.width], 32 * kSize.width, GuardedBuffer::kDefaultFill);
  EXPECT_TRUE(partners.out.bytes() == expected);
}

TEST(HandOver, AnAdopterLeapsToThePublishedRowUnlessItIsTooFarDown) {
  const Bytes jpeg = small_file();
  const Record parent(jpeg), publisher(jpeg);
  Record adopter(jpeg);
  // A record without a role has no partner to look for. Once the roles are set, the answer changes
  // to kNothingToDo, as long as the publisher has not decoded anything.
  EXPECT_EQ(DORVJ_LookUpOtherThread(Pass(adopter, kSize).get()), HandoverStatus::kNotApplicable);
  publisher->parent = adopter->parent = parent.get();
  publisher->peer_block.role = XJPEG_PEER_PUBLISHER;
  publisher->peer_block.other = adopter.get();
  adopter->peer_block.role = XJPEG_PEER_ADOPTER;
  adopter->peer_block.other = publisher.get();
  EXPECT_EQ(DORVJ_LookUpOtherThread(Pass(adopter, kSize).get()), HandoverStatus::kNothingToDo);

  const Bytes whole = *publisher.decode(kSize);
  EXPECT_EQ(parent->peer_block.imcu_row, 4u) << "of 13";
  // Static, because a callback without captures can still reach it. The count it returns is never
  // zero, so the decode goes on.
  static int strips;
  adopter->check_fn = [](DecInfo*, uint32_t) -> uint32_t { return ++strips; };
  for (const auto& [y, expected_strips] : {std::pair{96, 3}, {16, 2}}) {
    const Rect rect{0, y, kSize.width, 16};
    adopter.select(rect);
    strips = 0;
    EXPECT_TRUE(adopter.decode(kSize) == crop(whole, kSize.width, 4, rect));
    EXPECT_EQ(strips, expected_strips);
  }
  adopter->peer_block.done = 1;
  EXPECT_EQ(DORVJ_LookUpOtherThread(Pass(publisher, kSize).get()), HandoverStatus::kNothingToDo);
}

TEST(Workers, TakeEveryOtherJobAsItIsPublishedAndGiveUpWithTheMaster) {
  const Record master(small_file(), XJPEG_GRAY8), scout(small_file());
  const GuardedBuffer out(kSize.width * kSize.height);
  ParallelJob jobs[5]{};
  for (int y = 0; ParallelJob & job : jobs)
    job.rect = {0, std::exchange(y, y + 32), kSize.width, 32};
  master->parent = master.get();
  master->par_jobs = jobs;
  master->par_job_count = std::size(jobs);
  master->par_workers = 2;

  const Pass pass(scout, kSize);
  // The scout decodes up to the job's first row, saves its state there and hands the point over.
  // It only moves forward, so jobs must be published in rising order; skipping job 3 just means a
  // longer way to row 128.
  const auto publish = [&](int index) {
    DORVJ_Decode_Dualcore_Nowait(scout.get(), 0, pass.get(), jobs[index].rect.y, 0);
    SAVE_MID_POINT(pass.get());
    store_shared(jobs[index].mid_point, std::exchange(scout->par_mid_point, nullptr));
  };
  const auto start_worker = [&](int index) {
    Owned<BandTask> task = make_owned<BandTask>();
    set_parameter(task.get(), master.get(), out.data(), 0, 0, kSize.width, kSize.height, 1, index);
    // The task has to outlive this lambda, so it is released from its owner before the thread gets
    // it.
    return std::thread(decodeSub, task.release());
  };
  std::thread even = start_worker(0), odd = start_worker(1);
  for (const int index : {1, 2, 4}) publish(index);
  // The even worker is joined first, because it needs the master's result to stay good until job 4
  // is done. Clearing the result then ends the other worker's wait for job 3.
  even.join();
  store_shared(master->par_result, 0);
  odd.join();

  // The even worker goes in steps of two, from job 4 to 6, which is past the end of the list.
  EXPECT_EQ(master->par_max_job, 6);
  Bytes expected = *Record(small_file(), XJPEG_GRAY8).decode(kSize);
  std::fill_n(&expected[96 * kSize.width], 32 * kSize.width, GuardedBuffer::kDefaultFill);
  std::fill(expected.begin() + 160 * kSize.width, expected.end(), GuardedBuffer::kDefaultFill);
  EXPECT_TRUE(out.bytes() == expected);
}

// The size fields of the task are zero, since the job list holds the rectangles. The region map
// must be scanned before the list can be made, and the rectangle is measured in the half-size
// picture of 45 x 100.
TEST(Workers, AGreedyOneNeedsNothingButAMapAndItsJobs) {
  const Record record(small_file(), XJPEG_I420, XJPEG_OPTION_REGION_MAP);
  ASSERT_TRUE(TOVEKDORV_ScanHuffmanInfo(record.get()));
  const Rect rect{1, 11, 40, 80};
  const auto pixels = record.into(rect.size(), [&](uint8_t* out) {
    BandTask task;
    set_parameter(&task, record.get(), out, 0, 0, 0, 0, 2, 0);
    return DORVJ_MakeRDJobList(record.get(), out, rect.x, rect.y, rect.width, rect.height) &&
           decode_jpeg_greedy(&task) == 0;
  });
  EXPECT_TRUE(pixels == record.decode_region({45, 100}, rect, 2));
}

// Fields are filled in one by one between the calls, so that each call gets as far as the next
// missing one. Every one of the seven calls logs one line, in this order; the last has all its
// fields but only half of the scan's data.
TEST(Workers, LogWhatTheirBlockLacks) {
  const Record record(truncated(small_file(), 0.5));
  Bytes pixels(buffer_bytes(XJPEG_RGBA8888, kSize));
  BandTask task{};
  const LogCapture log;
  set_parameter(&task, record.get(), nullptr, 0, 0, 1, 1, 1, 0);
  decode_jpeg(nullptr);
  decode_jpeg2(&task);
  task.dec_info = record.get();
  decode_jpeg(&task);
  task.sample_size = 1;
  decode_jpeg(&task);
  decode_jpeg_greedy(&task);
  task.out = pixels.data();
  record->out_width = kSize.width;
  record->out_height = kSize.height;
  decode_jpeg2(&task);
  EXPECT_EQ(log.text(),
            "[set_parameter:1764]\n[decode_jpeg:1801]\n[decode_jpeg2:1866]\n[decode_jpeg:1813]\n"
            "[decode_jpeg:1819]\n[decode_jpeg_greedy:2368]\n[decode_jpeg2:1913]\n");
}

}  // namespace
}  // namespace xjpeg::testing
