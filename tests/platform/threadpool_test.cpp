// The thread pool. Tasks write plain integers, so the thread sanitizer checks its barriers too.
#include "xjpeg/threadpool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

#include "platform/scoped_pool.h"
#include "support/fault_injection.h"

namespace xjpeg::testing {
namespace {

constexpr int kBlock = 1;
constexpr int kWait = 1;
// Three times what the pool holds, so adders outrun it and finished records have to be used again.
constexpr int kMoreThanFit = 3 * XJPEG_POOL_CAPACITY;

// The increment is not atomic: a counter belongs to one task or to tasks of a single worker, and
// is read only once the pool has finished.
void increment(void* counter) { ++*static_cast<int*>(counter); }

// A lost task leaves 0 and a repeated one 2 or more. An empty vector would pass, so callers size
// theirs first.
bool each_ran_once(const std::vector<int>& runs) {
  return std::ranges::all_of(runs, [](int count) { return count == 1; });
}

// The first XJPEG_POOL_CAPACITY tasks fill the queue. Each of the last five is refused with -1,
// takes the place of the oldest and goes in on the second attempt, so the indices pass the ring's
// end.
TEST(PoolQueue, KeepsOrderAroundTheRingAndRefusesWhenFull) {
  const auto queue = std::make_unique<ThreadPoolQueue>();
  std::vector<ThreadPoolTask> tasks(XJPEG_POOL_CAPACITY + 5);
  auto oldest = tasks.begin();
  for (ThreadPoolTask& task : tasks) {
    if (tovek_threadpool_queue_getsize(queue.get()) == XJPEG_POOL_CAPACITY) {
      ASSERT_EQ(tovek_threadpool_queue_enqueue(queue.get(), &task), -1);
      ASSERT_EQ(tovek_threadpool_queue_dequeue(queue.get()), &*oldest++);
    }
    ASSERT_EQ(tovek_threadpool_queue_enqueue(queue.get(), &task), 0);
  }
  while (oldest != tasks.end()) ASSERT_EQ(tovek_threadpool_queue_dequeue(queue.get()), &*oldest++);
  EXPECT_TRUE(tovek_threadpool_queue_is_empty(queue.get()));
  // Emptying the queue has to put both indices back to zero; indices that had merely wrapped on a
  // ring of XJPEG_POOL_CAPACITY slots would both stand at 5.
  EXPECT_EQ(queue->head + queue->tail, 0u);
  EXPECT_FALSE(tovek_threadpool_queue_dequeue(queue.get()));
  EXPECT_FALSE(tovek_threadpool_queue_dequeue(nullptr));
}

TEST(Pool, RunsEveryTaskOfSeveralAddersOnce) {
  ThreadPool* pool = tovek_threadpool_init(3);
  std::vector<int> runs[2];
  for (std::vector<int>& share : runs) share.resize(kMoreThanFit);
  const auto add = [pool](std::vector<int>* share) {
    for (int& count : *share) {
      ASSERT_EQ(tovek_threadpool_add_task(pool, increment, &count, kBlock), XJPEG_POOL_QUEUED);
    }
  };
  std::thread other(add, &runs[1]);
  add(&runs[0]);
  // The second adder still uses the pool, so it must end before the pool is freed.
  other.join();
  tovek_threadpool_free(pool, kWait);
  EXPECT_TRUE(each_ran_once(runs[0]) && each_ran_once(runs[1]));
}

// The capacity counts the running task as well: one held at the gate and XJPEG_POOL_CAPACITY - 1
// behind it make the pool full, whether or not the worker has picked up the first yet.
TEST(Pool, WhenFullRefusesOrWaitsAsAsked) {
  ThreadPool* pool = tovek_threadpool_init(1);
  std::latch gate(1);
  const ThreadPoolFn wait_at = [](void* latch) { static_cast<std::latch*>(latch)->wait(); };
  int runs = 0;
  tovek_threadpool_add_task(pool, wait_at, &gate, 0);
  for (int i = 1; i < XJPEG_POOL_CAPACITY; ++i) {
    ASSERT_EQ(tovek_threadpool_add_task(pool, increment, &runs, 0), XJPEG_POOL_QUEUED);
  }
  EXPECT_EQ(tovek_threadpool_add_task(pool, increment, &runs, 0), XJPEG_POOL_FULL);

  // The gate opens from another thread because the next call may block this one. If it opens
  // earlier, the call simply finds room, and the result is the same.
  std::thread opener([&] { gate.count_down(); });
  EXPECT_EQ(tovek_threadpool_add_task(pool, increment, &runs, kBlock), XJPEG_POOL_QUEUED);
  opener.join();
  tovek_threadpool_free(pool, kWait);
  // XJPEG_POOL_CAPACITY - 1 tasks from the loop and the one that waited; the refused one must not
  // have run.
  EXPECT_EQ(runs, XJPEG_POOL_CAPACITY);
}

TEST(Pool, TaskWithoutFunctionReturnsItsRecord) {
  ThreadPool* pool = tovek_threadpool_init(1);
  for (int i = 0; i < kMoreThanFit; ++i) {  // a lost record would end in waiting forever
    ASSERT_EQ(tovek_threadpool_add_task(pool, nullptr, nullptr, kBlock), XJPEG_POOL_QUEUED);
  }
  tovek_threadpool_free(pool, kWait);
}

// With no worker to run it, the task left in the queue is dropped, and even a waiting free
// returns.
TEST(Pool, WithoutWorkersHandsOutOrDiscardsItsTasks) {
  ThreadPool* pool = tovek_threadpool_init(0);
  int runs[2] = {};
  for (int& count : runs) tovek_threadpool_add_task(pool, increment, &count, 0);
  EXPECT_EQ(tovek_threadpool_task_get_task(pool)->arg, &runs[0]);
  tovek_threadpool_free(pool, kWait);
  EXPECT_EQ(runs[1], 0);
}

// How long a task waits for the pool to be freed: a free that waits for the task ends this way,
// and the test fails rather than hanging until the test's timeout.
constexpr std::chrono::seconds kFreeBound{30};

TEST(Pool, FreeWithoutWaitingReturnsWhileTasksRun) {
  // Static, since the task may touch them a little longer than this test lasts.
  static std::atomic<bool> freed, gave_up, done;
  // Statics keep their values when the test is repeated in one process, so they are reset before
  // the task can see them.
  freed = gave_up = done = false;
  ThreadPool* pool = tovek_threadpool_init(2);
  const ThreadPoolFn task = [](void*) {
    const auto deadline = std::chrono::steady_clock::now() + kFreeBound;
    while (!freed && !gave_up) {
      gave_up = std::chrono::steady_clock::now() > deadline;
      std::this_thread::yield();
    }
    done = true;
  };
  tovek_threadpool_add_task(pool, task, nullptr, 0);
  tovek_threadpool_free(pool, /*wait=*/0);
  // Set only after the free has returned. Had that waited for the task, the task would have
  // reached its deadline first and set gave_up.
  freed = true;
  while (!done) std::this_thread::yield();
  EXPECT_FALSE(gave_up);
}

TEST(Pool, FreeWaitsAfterAllWhenNoReaperStarts) {
  ThreadPool* pool = tovek_threadpool_init(2);
  int runs = 0;
  tovek_threadpool_add_task(pool, increment, &runs, 0);
  // Injected after the pool has its workers, so the first thread start to fail is one made by the
  // free.
  const InjectedFault fault(Resource::kThreads, 0);
  tovek_threadpool_free(pool, /*wait=*/0);
  // Read straight after the free, without any other synchronisation: the free must have waited
  // although it was told not to.
  EXPECT_EQ(runs, 1);
}

TEST(ScopedPool, RunsEveryTaskOnceWithOrWithoutWorkers) {
  for (int workers : {0, 3}) {
    std::vector<int> runs(kMoreThanFit);
    {
      ScopedPool pool(workers);
      for (int& count : runs) pool.run(increment, &count);
    }
    EXPECT_TRUE(each_ran_once(runs)) << workers << " workers";
  }
}

TEST(ScopedPool, RunsEveryTaskOnceWhateverFailsToStart) {
  for (Resource resource : {Resource::kMemory, Resource::kThreads}) {
    const int requests = for_each_fault(resource, [](const InjectedFault& fault) {
      std::vector<int> runs(10);
      ScopedPool pool(3);
      // One failed request, even for a single worker of three, leaves no pool at all, and the
      // tasks below must still run.
      EXPECT_EQ(!pool.get(), fault.struck());
      for (int& count : runs) pool.run<increment>(&count);
      // The counters are read while the pool is still in scope, so the tasks have to be finished
      // explicitly.
      pool.finish();
      EXPECT_TRUE(each_ran_once(runs));
    });
    EXPECT_GT(requests, 1);
  }
}

}  // namespace
}  // namespace xjpeg::testing
