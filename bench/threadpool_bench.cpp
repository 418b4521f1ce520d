// What a parallel path pays for its threads before any work is done.
#include <array>

#include "bench.h"
#include "platform/scoped_pool.h"
#include "platform/thread.h"

namespace xjpeg::bench {
namespace {

constexpr int kWorkers = 4;

void idle(void* /*argument*/) {}

bool run_pool() {
  ScopedPool pool(kWorkers);
  for (int i = 0; i < kWorkers; ++i) pool.run(idle, nullptr);
  return pool.get() != nullptr;
}

bool run_threads() {
  std::array<Thread, kWorkers> threads;
  bool started = true;
  for (Thread& thread : threads) started &= thread.start<idle, void>(nullptr);
  return started;
}

const Case kPool("pool: start and end 4 workers",
                 [](Race& race) { race.run(run_pool, "plain threads", run_threads); });

}  // namespace
}  // namespace xjpeg::bench
