// Many threads at once, each on records of its own. XJPEG_STRESS_SECONDS keeps them going for that
// long; without it each runs a fixed number of operations.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "robustness/operations.h"
#include "support/fault_injection.h"

namespace xjpeg::testing {
namespace {

constexpr int kThreads = 16;
constexpr int kFewestOperations = 60;  // on each thread

struct Job {
  Operation operation;
  Outcome alone;  // what it gives with nothing else running
};

void add_jobs(std::vector<Job>& jobs, const std::vector<Reading>& readings,
              const std::vector<SampleFile>& files, Size size, std::span<const InputKind> kinds) {
  for (const Reading& reading : readings) {
    for (const SampleFile& file : files) {
      for (const InputKind kind : kinds) {
        const auto run = [&reading, input = Input{file.jpeg, size, kind}] {
          return reading.run(input);
        };
        jobs.push_back({{reading.name + ", " + file.name, run}, run()});
      }
    }
  }
}

TEST(SixteenThreads, GetWhatOneGets) {
  constexpr Size kSmall{72, 56};
  constexpr Size kLarge{512, 640};
  const auto small_files = sample_files(kSmall, 90);
  const auto large_files = sample_files(kLarge, 30);
  std::vector<Job> jobs;
  add_jobs(jobs, readings(), small_files, kSmall, kInputKinds);
  add_jobs(jobs, parallel_readings(), large_files, kLarge, {{InputKind::kMemory}});
  for (const Operation& operation : pixel_operations()) {
    jobs.insert(jobs.end(), 4, {operation, operation.run()});  // as often as there are files
  }

  using Clock = std::chrono::steady_clock;
  const char* seconds = std::getenv("XJPEG_STRESS_SECONDS");
  const auto end = Clock::now() + std::chrono::seconds(seconds ? std::atoi(seconds) : 0);
  const auto work = [&](uint32_t seed) {
    Random random(seed);
    for (int done = 0; done < kFewestOperations || Clock::now() < end; ++done) {
      const Job& job = jobs[random.next() % jobs.size()];
      ASSERT_TRUE(job.operation.run() == job.alone) << job.operation.name;
    }
  };
  const Holdings before = holdings();
  std::vector<std::thread> threads;
  for (int seed = 1; seed <= kThreads; ++seed) threads.emplace_back(work, seed);
  for (std::thread& thread : threads) thread.join();
  EXPECT_TRUE(holdings() == before);
}

}  // namespace
}  // namespace xjpeg::testing
