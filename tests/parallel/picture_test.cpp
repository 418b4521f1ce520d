// TOVEKDORV_PDecodeJPEG and its band forms give what the plain decode gives, whatever happens.
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "decoder/control/parallel/parallel_decode.h"
#include "decoder/frontend/dec_record.h"
#include "parallel/fixtures.h"
#include "support/fault_injection.h"
#include "support/log_capture.h"

namespace xjpeg::testing {
namespace {

constexpr Size kInexact{389, 400};

// One way through the parallel decode, known by the threads that it starts.
struct Path {
  const char* name;
  const Bytes& (*file)();
  Size size;
  int threads;
};

// The order matters, as the place in the table also picks the formats: rows 0 to 2 (pool) and rows
// 5 to 7 (bands) must each cover the remainders 0, 1 and 2 modulo 3. A new row joins every
// EveryPath test by itself.
const Path kPaths[] = {
    {"Pool", plain_file, kPictureSize, 4},
    {"PoolWithChunks", large_file, kPictureSize, 4 + 2},
    {"EighthPassForHalf", large_file, kHalf, 5 + 2},
    {"EighthPassForQuarter", large_file, kQuarter, 5 + 2},
    {"PoolWithRestarts", restart_file, kHalf, 6},
    {"RestartBands", restart_file, kInexact, 3},
    {"TwoBands", plain_file, kInexact, 1},
    {"TwoBandsForFewJobs", plain_file, kQuarter, 1},
};

class EveryPath : public ::testing::TestWithParam<int> {
 protected:
  const Bytes& jpeg() const { return path.file(); }

  // gtest sets the parameter before it constructs the fixture, so a member initializer may read
  // it. Members are initialised in the order of declaration, so path must stay above size, which
  // reads through it.
  const Path& path = kPaths[GetParam()];
  const Size size = path.size;
};

INSTANTIATE_TEST_SUITE_P(Parallel, EveryPath, ::testing::Range(0, int{std::size(kPaths)}),
                         [](const auto& index) { return kPaths[index.param].name; });

TEST_P(EveryPath, IsTakenAndDoesWithoutAnyOfItsThreads) {
  const auto expected = Record(jpeg(), XJPEG_RGB565).decode(size);
  // Two failed decodes would compare equal as empty optionals, so the plain one must be known to
  // have succeeded.
  ASSERT_TRUE(expected);
  const Record record(jpeg(), XJPEG_RGB565);
  // The comparison is inside the action, so each run that count_threads makes of it is checked,
  // not just the last.
  EXPECT_EQ(count_threads([&] { EXPECT_TRUE(decode_in_parallel(record, size) == expected); }),
            path.threads);
}

// Any three paths in a row share the formats between them, so the pool and the bands each get all.
TEST_P(EveryPath, ChangesNoByteInAnyFormatAndLeavesTheRecordFitForMore) {
  // Row 4 takes formats 1, 4, 7 and so on, as far as kOutputFormats reaches. The step of 3 flips
  // the parity of i each time, so a path reads by turns from a named file (odd i) and from memory
  // (even i).
  for (size_t i = GetParam() % 3; i < std::size(kOutputFormats); i += 3) {
    const PixelFormat format = kOutputFormats[i];
    const Record record(jpeg(), format, 0, i % 2 ? InputKind::kPath : InputKind::kMemory);
    const auto pixels = decode_in_parallel(record, size);
    ASSERT_TRUE(pixels) << format;
    EXPECT_EQ((Size{record->out_width, record->out_height}), size);
    // The plain decode comes second and on the same record, which would bring out state that the
    // parallel one left behind.
    EXPECT_TRUE(pixels == record.decode(size)) << format;
  }
}

TEST_P(EveryPath, TreatsDamageAsThePlainDecodeDoes) {
  // The flag says whether the damaged file must still decode. 0xFF, 0xD3 is the JPEG restart
  // marker RST3, put where the decoder need not expect it.
  const std::pair<Bytes, bool> cases[] = {
      {overwritten(overwritten(jpeg(), 0.4, Bytes(40, 0x5A)), 0.7, {0xFF, 0xD3}), true},
      {truncated(jpeg(), 0.6), false},
      {truncated(jpeg(), 0.999), true}};
  for (const auto& [file, decodes] : cases) {
    const Record record(file, XJPEG_NV21);
    const auto pixels = decode_in_parallel(record, size);
    // Equality alone would not do: when both decodes fail, the two empty optionals match, whatever
    // the flag says.
    EXPECT_EQ(pixels.has_value(), decodes) << file.size();
    EXPECT_TRUE(pixels == record.decode(size)) << file.size();
  }
}

// What the progress check of the record under test has seen. Only the library's own locking keeps
// these plain variables sound.
struct Watch {
  // The callback is a lambda without captures, so it finds its Watch here. Hence only one Watch
  // can be in use at a time, and the newest takes over.
  static inline Watch* current;

  // Nothing is undone when a Watch goes out of scope: check_fn stays in the record and current
  // keeps its old value. Before the record decodes again, set another Watch or clear check_fn.
  explicit Watch(const Record& record, std::function<bool(DecInfo*)> at_fifth = nullptr)
      : info(record.get()), at_fifth_check(std::move(at_fifth)) {
    current = this;
    info->check_fn = [](DecInfo* checked, uint32_t written) -> uint32_t {
      EXPECT_EQ(checked, current->info);
      // std::exchange stores the new count and hands back the old one, so the reported rows may
      // repeat (16, then 16) but must not fall.
      EXPECT_GE(written, std::exchange(current->rows, written));
      // Zero stops the decode, and only the fifth check can return it. From the sixth on the
      // answer is 1 again, so a band that did not stop would go on and show in checks.
      return ++current->checks != 5 || !current->at_fifth_check || current->at_fifth_check(checked);
    };
  }

  DecInfo* info;
  std::function<bool(DecInfo*)> at_fifth_check;
  int checks = 0;
  uint32_t rows = 0;
};

TEST_P(EveryPath, ReportsTheProgressOfAllBandsTogether) {
  const Record record(jpeg());
  const Watch watch(record);
  ASSERT_TRUE(decode_in_parallel(record, size));
  EXPECT_LE(watch.rows, size.height);
  // For the 400 rows of kInexact the last report must pass 266; one of two equal bands reporting
  // just its own rows would end near 200.
  EXPECT_GT(watch.rows, size.height * 2 / 3);
  // Bands that did not begin at their resume points would each come by all the strips above them.
  EXPECT_LE(watch.checks, 3 * divide_up(kPictureSize.height, 16));
}

TEST_P(EveryPath, StopsAtOnceWhenTold) {
  // The act runs on a second thread while the check waits for it, and the check then returns true,
  // so the stop must come from what the act changed. An act that needed a lock held around the
  // check would hang here.
  const auto on_other_thread = [](auto act) {
    return [act](DecInfo* info) { return std::thread(act, info).join(), true; };
  };
  const std::function<bool(DecInfo*)> ways[] = {
      [](DecInfo*) { return false; }, on_other_thread([](DecInfo* info) { cancel_decode(*info); }),
      on_other_thread([](DecInfo* info) { store_shared(info->cancel, XJPEG_CANCELLED); })};
  const Record record(jpeg(), XJPEG_RGB565);
  for (const auto& way : ways) {
    const Watch watch(record, way);
    EXPECT_FALSE(decode_in_parallel(record, size));
    EXPECT_EQ(watch.checks, 5);
    EXPECT_EQ(std::ranges::count(record->children, nullptr), XJPEG_MAX_CHILDREN);
  }
  // The last Watch went away with the loop, and the callback would still reach for it through
  // Watch::current.
  record->check_fn = nullptr;
  EXPECT_TRUE(decode_in_parallel(record, size)) << "an old cancellation is forgotten";
}

// The threads allocate in no fixed order, so a spread of the requests will do.
TEST_P(EveryPath, NeverSucceedsWithRowsMissing) {
  const Record record(jpeg(), XJPEG_I420);
  const auto expected = record.decode(size);
  // The growing step tries 0, 5, 12, 23, 39 and so on, which mixes even counts (a passing fault)
  // with odd ones (a lasting one). The loop ends when a decode finishes without meeting the fault.
  for (int successes = 0;; successes += 5 + successes / 2) {
    const InjectedFault fault(Resource::kMemory, successes, /*lasting=*/successes % 2);
    const auto pixels = decode_in_parallel(record, size);
    EXPECT_TRUE(pixels == expected || (!pixels && fault.struck())) << successes;
    if (!fault.struck()) break;
  }
}

TEST(Parallel, EveryKindOfFileGivesThePlainBytes) {
  constexpr Size kSize{512, 515};
  const Picture pictures[] = {make_photo(kSize.width, kSize.height, 1),
                              make_photo(kSize.width, kSize.height, 3),
                              make_photo(kSize.width, kSize.height, 4)};
  for (auto [name, options] : file_kinds(kSize)) {
    if (options.progressive || !options.scans.empty()) continue;
    options.quality = 30;
    // The two comparisons add up to an index: 0 for grey, 1 for other colours before kCmyk, 2 from
    // kCmyk on. This leans on the order of FixtureColor, in which grey must come before kCmyk.
    const Picture& picture =
        pictures[(options.color != FixtureColor::kGray) + (options.color >= FixtureColor::kCmyk)];
    const Record record(make_jpeg(picture, options), XJPEG_NV12);
    EXPECT_TRUE(decode_in_parallel(record, kSize) == record.decode(kSize)) << name;
  }
}

TEST(Parallel, TheSampleSizeIsOnlyAHint) {
  for (const auto file : {large_file, restart_file}) {
    const Record record(file(), XJPEG_I420);
    const auto expected = record.decode(kHalf);
    for (const int sample_size : {-1, 3, 4, 8, 64, INT32_MAX}) {
      EXPECT_TRUE(decode_in_parallel(record, kHalf, sample_size) == expected) << sample_size;
    }
  }
}

TEST(Parallel, ARectangleIsSplitAndStaysSelected) {
  const Rect rects[] = {{33, 51, 201, 201}, {200, 171, 200, 333}};  // the second reaches outside
  for (const auto file : {plain_file, restart_file}) {
    for (const PixelFormat format : {XJPEG_RGB565, XJPEG_I420}) {
      for (const Rect rect : rects) {
        Record record(file(), format);
        record.select(rect);
        std::optional<Bytes> pixels;
        EXPECT_GT(count_threads([&] { pixels = decode_in_parallel(record, kHalf); }), 0);
        // The plain decode takes the rectangle from the record, so it would give other bytes if
        // the parallel decode had dropped the selection.
        EXPECT_TRUE(pixels && pixels == record.decode(kHalf)) << format << " at " << rect.x;
      }
    }
  }
}

TEST(Parallel, WhatCannotBeSplitStaysOnTheCallingThread) {
  const auto check = [](const char* name, const Record& record, Size size, int sample_size = 1) {
    // A refused thread need not fail the decode, so the pixels alone could not show that one was
    // wanted; struck() does.
    const InjectedFault no_threads(Resource::kThreads, 0);
    const auto pixels = decode_in_parallel(record, size, sample_size);
    EXPECT_FALSE(no_threads.struck()) << name;
    EXPECT_TRUE(pixels && pixels == record.decode(size)) << name;
  };
  const Bytes& jpeg = restart_file();
  constexpr PixelFormat kFormat = XJPEG_RGB565;
  check("stream", Record(jpeg, kFormat, 0, InputKind::kStream), kHalf);
  check("FILE", Record(jpeg, kFormat, 0, InputKind::kFile), kHalf);
  check("rotated", Record(jpeg, kFormat, XJPEG_ROTATE_180), kHalf);
  check("thumbnail", Record(jpeg, kFormat, XJPEG_OPTION_THUMBNAIL), kHalf);
  check("letterboxed", Record(jpeg, kFormat), {400, 200});
  check("cropped", Record(jpeg, kFormat, XJPEG_FIT_CROP), {400, 200});
  check("grey bands", Record(jpeg, XJPEG_GRAY8), kInexact);
  check("small output", Record(jpeg, kFormat), {139, 143});
  check("small halved output", Record(jpeg, kFormat), {256, 263}, 2);
  check("enlarged", Record(jpeg, kFormat, XJPEG_FIT_STRETCH), {564, 200});
  check("small picture", Record(noise_file({.quality = 10}, {511, 600}), kFormat), {511, 600});
  check("progressive", Record(noise_file({.quality = 10, .progressive = true}), kFormat), kHalf);
  check("several scans",
        Record(noise_file({.quality = 10, .scans = scan_per_component_script(3)}), kFormat), kHalf);

  const Record wants_points(jpeg, kFormat);
  wants_points->mid_point_count = 2;
  ASSERT_TRUE(decode_in_parallel(wants_points, kHalf));
  EXPECT_EQ(wants_points->mid_point_state, XJPEG_MID_POINTS_COMPLETE);
}

// Grey has no band address: both forms refuse it, but for a picture too low to be cut into
// quarters, which the form for restart markers decodes whole.
TEST(Parallel, BandFormsTakeAnyHeightButRefuseGrey) {
  const struct {
    const char* name;
    decltype(TOVEKDORV_PDecodeJPEG_RST)* decode;
    // Smallest height at which the form refuses grey. With 4, the picture of 3 rows is decoded and
    // those of 9, 35 and 67 are refused; with 1, all four are.
    int lowest_refused;
  } forms[] = {{"restart bands", TOVEKDORV_PDecodeJPEG_RST, 4},
               {"two bands", TOVEKDORV_PDecodeJPEG_No_RST, 1}};
  for (const auto& form : forms) {
    const auto decode = [&](const Record& record, Size size) {
      return record.into(size, [&](uint8_t* out) {
        return form.decode(record.get(), out, size.width, size.height, 1);
      });
    };
    for (const int height : {3, 9, 35, 67}) {  // 35 rows make five bands
      const Record record(make_jpeg({.height = height, .restart_interval = 4}), XJPEG_NV21);
      EXPECT_TRUE(decode(record, {64, height}) == record.decode({64, height}))
          << form.name << height;
      const Record grey(make_jpeg({.height = height, .restart_interval = 4}), XJPEG_GRAY8);
      const auto pixels = decode(grey, {64, height});
      EXPECT_TRUE(height < form.lowest_refused ? pixels == grey.decode({64, height}) : !pixels)
          << form.name << ", grey of " << height << " rows";
    }
    const Record grey(restart_file(), XJPEG_GRAY8);
    EXPECT_EQ(count_threads([&] { EXPECT_FALSE(decode(grey, kHalf)) << form.name; }), 0);
  }
}

TEST(Parallel, AFileThatHasLostItsNameIsDecodedThroughTheOpenOne) {
  const Record record(restart_file(), XJPEG_RGB565, 0, InputKind::kPath);
  // On POSIX systems the removed file lives on through its open handle, but nothing can open it by
  // name any more.
  std::remove(record->io->path_copy);
  const LogCapture log;
  for (const Size size : {kHalf, kInexact}) {
    const auto pixels = decode_in_parallel(record, size);
    EXPECT_TRUE(pixels && pixels == record.decode(size));
  }
  EXPECT_EQ(log.lines().back().text, "[TOVEKDORV_PDecodeJPEG_RST:2866]");
}

TEST(Parallel, RefusesWhatIsNoPicture) {
  const Record record(make_noise(100));
  EXPECT_FALSE(decode_in_parallel(record, kHalf));
  EXPECT_EQ(gTOVEKDORV_Error, XJPEG_ERROR_NOT_JPEG);
  uint8_t pixel;
  EXPECT_EQ(TOVEKDORV_PDecodeJPEG(nullptr, &pixel, 1, 1, 1), 0);
  EXPECT_EQ(TOVEKDORV_PDecodeJPEG(Record(plain_file()).get(), nullptr, 282, 290, 1), 0);
}

TEST(Parallel, ReadsTheScaleOfARequest) {
  // The ratio need not be whole: 600 from 1000 gives 2, though the ratio is 1.67, and 1200 from
  // 4000 gives 2, not 4. Where the sides differ, as for 1000x1500, the smaller ratio counts. A
  // sixteenth still gives 8, enlarging gives 1 and a width of zero gives 0.
  const struct {
    Size from, to;
    int sample_size, exact;
  } cases[] = {{{4000, 3000}, {4000, 3000}, 1, 1}, {{4000, 3000}, {1200, 900}, 2, 0},
               {{4000, 3000}, {500, 375}, 8, 1},   {{4000, 3000}, {500, 400}, 8, 0},
               {{4000, 3000}, {250, 188}, 8, 1},   {{4000, 3000}, {1000, 1500}, 2, 0},
               {{1001, 1001}, {501, 480}, 2, 1},   {{1000, 1000}, {600, 600}, 2, 0},
               {{100, 100}, {900, 900}, 1, 0},     {{100, 100}, {0, 50}, 0, 0}};
  for (const auto& [from, to, sample_size, exact] : cases) {
    SCOPED_TRACE(::testing::Message() << to.width << "x" << to.height);
    EXPECT_EQ(getSampleSize(from.width, from.height, to.width, to.height), sample_size);
    // More lenient than equality: 501x480 passes although half of 1001 rows is 501, while 500x400
    // fails against the 375 rows of an eighth.
    EXPECT_EQ(checkOneToOne(from.width, from.height, to.width, to.height), exact);
  }
}

}  // namespace
}  // namespace xjpeg::testing
