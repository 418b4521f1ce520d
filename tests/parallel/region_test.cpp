// The threaded region decoders give the bytes of TOVEKDORV_DecodeRegion.
#include <gtest/gtest.h>

#include <thread>

#include "decoder/control/parallel/region_jobs.h"
#include "parallel/fixtures.h"
#include "support/fault_injection.h"

namespace xjpeg::testing {
namespace {

using RegionForm = decltype(&TOVEKDORV_PDecodeRegion);
constexpr RegionForm kForms[] = {TOVEKDORV_PDecodeRegion, TOVEKDORV_P2DecodeRegion};
constexpr Size kSize{210, 420};

Bytes tall_file(bool progressive = false) {
  return make_jpeg(
      {.width = kSize.width, .height = kSize.height, .sampling = k420, .progressive = progressive});
}

// The rectangle and the whole picture are both in scaled pixels, while the buffer holds the
// rectangle alone. With sample_size 4 the whole is 52x105 (210 / 4 and 420 / 4, rounded down), and
// {0, 1, 52, 90} takes its full width.
std::optional<Bytes> decode(RegionForm form, const Record& record, Rect rect, int sample_size = 1) {
  return record.into(rect.size(), [&](uint8_t* out) {
    return form(record.get(), out, kSize.width / sample_size, kSize.height / sample_size, rect.x,
                rect.y, rect.width, rect.height, sample_size);
  });
}

TEST(ThreadedRegion, ChangesNoByteInAnyFormat) {
  // The second rectangle ends at 249 and 531, beyond the right and lower edges of the 210x420
  // picture; the others lie inside it at their scale.
  const struct {
    Rect rect;
    int sample_size;
  } cases[] = {{{17, 101, 151, 301}, 1},
               {{150, 230, 99, 301}, 1},
               {{3, 7, 81, 190}, 2},
               {{0, 1, 52, 90}, 4}};
  const Bytes jpeg = tall_file();
  for (const PixelFormat format : kOutputFormats) {
    const Record record(jpeg, format, XJPEG_OPTION_REGION_MAP,
                        format % 3 ? InputKind::kMemory : InputKind::kPath);
    // The region forms need the map that this scan makes, so it must run before them.
    ASSERT_EQ(TOVEKDORV_ScanHuffmanInfo(record.get()), 1);
    // These have no band address, so the calling thread decodes them.
    const bool unsplit = format == XJPEG_GRAY8 || format == XJPEG_YUYV;
    for (const auto& [rect, sample_size] : cases) {
      const Size whole{kSize.width / sample_size, kSize.height / sample_size};
      const auto expected = record.decode_region(whole, rect, sample_size);
      ASSERT_TRUE(expected.has_value());
      for (const RegionForm form : kForms) {
        const auto attempt = [&, rect = rect, sample_size = sample_size] {
          EXPECT_TRUE(decode(form, record, rect, sample_size) == expected)
              << "format " << format << ", y " << rect.y;
        };
        EXPECT_EQ(count_threads(attempt), unsplit ? 0 : 1);
      }
    }
  }
}

TEST(ThreadedRegion, LowOrProgressiveOnesStayOnTheCallingThread) {
  for (const bool progressive : {false, true}) {
    const Record record(tall_file(progressive), XJPEG_GRAY8, XJPEG_OPTION_REGION_MAP);
    const Rect rect{5, 100, 80, progressive ? 200 : 63};
    // Asked before the scan below, since the refusal can be seen only while the record has no map.
    EXPECT_FALSE(decode(kForms[0], record, rect)) << "without its map";
    ASSERT_TRUE(TOVEKDORV_ScanHuffmanInfo(record.get()));
    for (const RegionForm form : kForms) {
      std::optional<Bytes> pixels;
      EXPECT_EQ(count_threads([&] { pixels = decode(form, record, rect); }), 0);
      EXPECT_TRUE(pixels && pixels == record.decode_region(kSize, rect, 1));
    }
  }
}

TEST(ThreadedRegion, SeveralCallersShareOneRecord) {
  const Record record(tall_file(), XJPEG_RGBA8888, XJPEG_OPTION_REGION_MAP);
  ASSERT_TRUE(TOVEKDORV_ScanHuffmanInfo(record.get()));
  const Rect rect{9, 9, 100, 400};
  const auto expected = record.decode_region(kSize, rect, 1);
  // Declared last and so destroyed first: the jthreads are joined before record, rect and
  // expected, which they use by reference, go away.
  std::vector<std::jthread> callers;
  for (int i = 0; i < 4; ++i) {
    // i is copied, as the loop changes it while the callers run; i % 2 gives each form two
    // callers.
    callers.emplace_back([&, i] { EXPECT_TRUE(decode(kForms[i % 2], record, rect) == expected); });
  }
}

TEST(ThreadedRegion, NeverSucceedsWithRowsMissing) {
  const Record record(tall_file(), XJPEG_NV21, XJPEG_OPTION_REGION_MAP);
  ASSERT_TRUE(TOVEKDORV_ScanHuffmanInfo(record.get()));
  const Rect rect{9, 100, 20, 70};
  const auto expected = record.decode_region(kSize, rect, 1);
  for (const RegionForm form : kForms) {
    const auto attempt = [&](const InjectedFault& fault) {
      const auto pixels = decode(form, record, rect);
      EXPECT_TRUE(pixels == expected || (!pixels && fault.struck()));
    };
    // Only one request fails and later ones succeed, so a form that lost one part of the region
    // but finished the rest must still report failure.
    for_each_fault(Resource::kMemory, attempt, /*lasting=*/false);
    EXPECT_FALSE(decode(form, Record(truncated(tall_file(), 0.7)), {0, 0, 50, 400}));
  }
}

TEST(RegionJobs, EndOnMultiplesOfTheBandHeight) {
  const Record record(make_jpeg(), XJPEG_RGB565);
  // The job list is made here without a decode before it, so the test sets the scale itself.
  record->sample_size = 1;
  Bytes out(2 * 10 * 300);
  EXPECT_EQ(DORVJ_MakeRDJobList(record.get(), out.data(), 7, 0, 10, 128), 0);
  EXPECT_EQ(DORVJ_GetOneJob(record.get()), nullptr);

  ASSERT_EQ(DORVJ_MakeRDJobList(record.get(), out.data(), 7, 100, 10, 300), 1);
  // Rows 100 to 399 are cut at 128, 256 and 384: 28 + 128 + 128 + 16 = 300. Only the first and
  // last jobs are short, and the jobs are handed out from top to bottom.
  for (const auto& [y, rows] : {std::pair{100, 28}, {128, 128}, {256, 128}, {384, 16}}) {
    const RDJob* job = DORVJ_GetOneJob(record.get());
    ASSERT_TRUE(job && job->taken);
    EXPECT_EQ(job->rect, (Rect{7, y, 10, rows}));
    // The buffer starts at row 100 of the picture, so the second job begins 2 * 10 * 28 = 560
    // bytes in.
    EXPECT_EQ(job->out, &out[2 * 10 * (y - 100)]);
  }
  EXPECT_EQ(DORVJ_GetOneJob(record.get()), nullptr);
  EXPECT_TRUE(record->rd_all_taken);
}

}  // namespace
}  // namespace xjpeg::testing
