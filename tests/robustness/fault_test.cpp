// Every operation with its first, second, ... last request for each resource failing, once and from
// there on. It ends with the right bytes or with a failure, and holds nothing afterwards.
#include <gtest/gtest.h>

#include <cstdlib>

#include "robustness/operations.h"
#include "support/fault_injection.h"

namespace xjpeg::testing {
namespace {

constexpr std::pair<Resource, const char*> kResources[] = {
    {Resource::kMemory, "allocation"}, {Resource::kThreads, "thread start"},
    {Resource::kOpens, "open"},        {Resource::kReads, "read"},
    {Resource::kSeeks, "seek"},        {Resource::kWrites, "write"},
    {Resource::kCloses, "close"}};

bool starts_threads(const std::function<Outcome()>& run) {
  const InjectedFault fault(Resource::kThreads, 0);
  run();
  return fault.struck();
}

// An operation on threads is long, and repeats the same requests for each of its bands. Beyond its
// first few only a sample of them fails, unless XJPEG_EVERY_FAULT is set.
int next_request(int request, bool sampled) {
  constexpr int kFirstFew = 12;
  constexpr int kStep = 11;
  return request + (sampled && request >= kFirstFew ? kStep : 1);
}

void expect_clean_run(const std::function<Outcome()>& run, const InjectedFault& fault,
                      const Outcome& right, const Outcome& fallback) {
  const Holdings before = holdings();
  const Outcome outcome = run();
  const Holdings after = holdings();
  EXPECT_TRUE(outcome == right || (fault.struck() && (!outcome || outcome == fallback)));
  EXPECT_EQ(after.blocks, before.blocks);
  EXPECT_EQ(after.threads, before.threads);
  EXPECT_EQ(after.files, before.files);
}

// Returns whether the operation succeeds when nothing fails.
bool expect_to_survive_faults(const std::function<Outcome()>& run, const Outcome& fallback = {}) {
  const Outcome right = run();
  const bool sampled = starts_threads(run) && !std::getenv("XJPEG_EVERY_FAULT");
  for (const auto& [resource, name] : kResources) {
    for (const bool lasting : {false, true}) {
      for (int request = 0;; request = next_request(request, sampled)) {
        SCOPED_TRACE(::testing::Message() << name << " " << request << " fails"
                                          << (lasting ? ", and all after it" : " once"));
        const InjectedFault fault(resource, request, lasting);
        expect_clean_run(run, fault, right, fallback);
        if (!fault.struck()) break;
      }
    }
  }
  return right.has_value();
}

// Not every operation takes every file from every kind of input, but each takes the first.
void expect_to_survive_faults(const Reading& reading, Size size,
                              const std::vector<SampleFile>& files,
                              std::span<const InputKind> kinds) {
  for (const SampleFile& file : files) {
    for (const InputKind& kind : kinds) {
      SCOPED_TRACE(::testing::Message() << file.name << ", input kind " << static_cast<int>(kind));
      const Input input{file.jpeg, size, kind};
      const bool works =
          expect_to_survive_faults([&] { return reading.run(input); },
                                   reading.fallback ? reading.fallback(input) : Outcome());
      EXPECT_TRUE(works || &file != &files.front() || &kind != &kinds.front());
    }
  }
}

class ReadingFaults : public ::testing::TestWithParam<Reading> {};

constexpr Size kSmall{72, 56};

// The first window ends in the last rows of a sequential scan, where a short file is tolerated, or
// in one of the later scans.
TEST_P(ReadingFaults, InTheDataEndCleanly) {
  constexpr size_t kBytesBehindWindow = 150;
  std::vector<SampleFile> files = sample_files(kSmall, 90);
  for (size_t i = 0; i < files.size(); ++i) {
    const size_t padding = XJPEG_IO_WINDOW_SIZE + kBytesBehindWindow - files[i].jpeg.size();
    files[i] = sample_files(kSmall, 90, padding)[i];
  }
  expect_to_survive_faults(GetParam(), kSmall, files, kInputKinds);
}

// The Exif block lies behind a comment that reaches out of the first window.
TEST_P(ReadingFaults, InTheHeaderEndCleanly) {
  expect_to_survive_faults(GetParam(), kSmall,
                           {sample_files(kSmall, 90, XJPEG_IO_WINDOW_SIZE + 500).front()},
                           {{InputKind::kPath, InputKind::kStream}});
}

INSTANTIATE_TEST_SUITE_P(, ReadingFaults, ::testing::ValuesIn(readings()));

class ParallelFaults : public ::testing::TestWithParam<Reading> {};

// Which thread meets the fault differs from run to run.
TEST_P(ParallelFaults, EndCleanly) {
  constexpr Size kSize{512, 640};
  std::vector<SampleFile> files = sample_files(kSize, 30);
  files.resize(2);  // frames of several scans are not split
  EXPECT_TRUE(starts_threads([&] { return GetParam().run({files[0].jpeg, kSize}); }));
  expect_to_survive_faults(GetParam(), kSize, files, {{InputKind::kPath}});
}

INSTANTIATE_TEST_SUITE_P(, ParallelFaults, ::testing::ValuesIn(parallel_readings()));

// A file this large is scanned in chunks, on several threads, for a decode at 1/8.
TEST(ChunkFaults, EndCleanly) {
  constexpr Size kSize{512, 400};
  const Picture noise{kSize.width, kSize.height, 3, make_noise(3 * kSize.width * kSize.height)};
  const Bytes jpeg = make_jpeg(noise, {.quality = 100});
  const auto run = [&] { return Record(jpeg, XJPEG_GRAY8, 0, InputKind::kPath).decode({64, 50}); };
  ASSERT_TRUE(starts_threads(run));
  EXPECT_TRUE(expect_to_survive_faults(run));
}

class PixelFaults : public ::testing::TestWithParam<Operation> {};

TEST_P(PixelFaults, EndCleanly) { EXPECT_TRUE(expect_to_survive_faults(GetParam().run)); }

INSTANTIATE_TEST_SUITE_P(, PixelFaults, ::testing::ValuesIn(pixel_operations()));

}  // namespace
}  // namespace xjpeg::testing
