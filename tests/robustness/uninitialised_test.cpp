// No output depends on what its working memory held before. Each operation runs twice, on blocks
// that the C library fills differently. Under `./dev memcheck` the comparison also makes valgrind
// look at every output byte, which covers the stack and the small blocks that the filling misses.
#include <gtest/gtest.h>
#include <malloc.h>

#include "decoder/frontend/markers.h"
#include "robustness/operations.h"
#include "support/jpeg_surgery.h"
#include "support/segment_builder.h"

namespace xjpeg::testing {
namespace {

constexpr Size kOdd{67, 45};

bool is_repeatable(const std::function<Outcome()>& run) {
  mallopt(M_PERTURB, 0x1B);
  const Outcome first = run();
  mallopt(M_PERTURB, 0xC4);
  const Outcome second = run();
  mallopt(M_PERTURB, 0);
  return first == second;
}

TEST(Uninitialised, NothingInAReadingOfAWholeOrAShortFile) {
  for (const FileKind& kind : file_kinds(kOdd)) {
    const Bytes whole = make_jpeg(kind.options);
    const Bytes nearly_whole = truncated(whole, whole.size() - 40);
    const Bytes ended_early =
        truncated(whole, whole.size() * 2 / 3) + Bytes{marker::kPrefix, marker::kEoi};
    for (const Bytes& jpeg : {whole, nearly_whole, ended_early}) {
      for (const Reading& reading : readings()) {
        EXPECT_TRUE(is_repeatable([&] {
          return reading.run({jpeg, kOdd, InputKind::kStream});
        })) << reading.name
            << ", " << kind.name << ", " << jpeg.size() << " bytes";
      }
    }
  }
}

TEST(Uninitialised, NothingInAnyFormatAtAnySize) {
  Random random;
  for (const FileKind& kind : file_kinds(kOdd)) {
    const Bytes jpeg = make_jpeg(kind.options);
    for (const PixelFormat format : kOutputFormats) {
      const Size drawn{random.between(1, 90), random.between(1, 60)};
      const DecOption option = random.next() & (XJPEG_OPTION_ROTATION_MASK | XJPEG_OPTION_FIT_MASK);
      const DecMode mode = random.between(XJPEG_MODE_DEFAULT, XJPEG_MODE_EIGHTH);
      const auto decode = [&] {
        const Record record(jpeg, format, option);
        TOVEKDORV_SetDecMode(record.get(), mode);
        return Record(jpeg, format).decode(kOdd).value() + record.decode(drawn).value();
      };
      EXPECT_TRUE(is_repeatable(decode)) << kind.name << ", format " << format;
    }
  }
}

TEST(Uninitialised, NothingInAReadingOnThreads) {
  constexpr Size kSize{515, 643};
  const Bytes jpeg = sample_files(kSize, 30).front().jpeg;
  for (const Reading& reading : parallel_readings()) {
    EXPECT_TRUE(is_repeatable([&] { return reading.run({jpeg, kSize}); })) << reading.name;
  }
}

TEST(Uninitialised, NothingInAnEncodeOrAUtility) {
  for (const Operation& operation : pixel_operations()) {
    EXPECT_TRUE(is_repeatable(operation.run)) << operation.name;
  }
}

}  // namespace
}  // namespace xjpeg::testing
