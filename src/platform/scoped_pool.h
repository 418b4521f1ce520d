// A thread pool for the span of one call, in which every task runs whatever fails.
#pragma once

#include "xjpeg/threadpool.h"

namespace xjpeg {

// Runs the pool's pending tasks on this thread until none is left. Others may still be running on
// the workers afterwards.
void drain_pending_tasks(ThreadPool& pool);

class ScopedPool {
 public:
  explicit ScopedPool(int workers) : pool_(tovek_threadpool_init(workers)) {}
  ScopedPool(const ScopedPool&) = delete;
  ScopedPool& operator=(const ScopedPool&) = delete;
  ~ScopedPool() { finish(); }

  // Queues fn(arg), or runs it at once when there is no pool or no room in it.
  void run(ThreadPoolFn fn, void* arg) {
    if (tovek_threadpool_add_task(pool_, fn, arg, /*block=*/0) != XJPEG_POOL_QUEUED) fn(arg);
  }

  // The same for a function that takes a T*, whatever it returns.
  template <auto Fn, class T>
  void run(T* arg) {
    run([](void* untyped) { Fn(static_cast<T*>(untyped)); }, arg);
  }

  // Helps with the pending tasks, and returns when all tasks have ended.
  void finish() {
    if (pool_) drain_pending_tasks(*pool_);
    tovek_threadpool_free(pool_, /*wait=*/1);
    pool_ = nullptr;
  }

  // Null when the pool could not be started, and after finish().
  ThreadPool* get() const { return pool_; }

 private:
  ThreadPool* pool_;
};

}  // namespace xjpeg
