// The thread pool: its rings, its workers and its shutdown.
#include "xjpeg/threadpool.h"

#include <algorithm>
#include <cstdlib>

#include "platform/scoped_pool.h"
#include "platform/thread.h"

using xjpeg::MutexLock;

namespace {

uint32_t next_slot(uint32_t slot) { return slot + 1 == XJPEG_POOL_CAPACITY ? 0 : slot + 1; }

// There is always room, since each queue can hold all the records. Threads wait only while a queue
// is empty, so only its first entry needs to wake them.
void hand_over(ThreadPoolTask* task, ThreadPoolQueue& queue, pthread_mutex_t& mutex,
               pthread_cond_t& not_empty) {
  MutexLock lock(mutex);
  tovek_threadpool_queue_enqueue(&queue, task);
  if (tovek_threadpool_queue_getsize(&queue) == 1) pthread_cond_broadcast(&not_empty);
}

ThreadPoolTask* take_free_record(ThreadPool& pool, bool block) {
  MutexLock lock(pool.free_lock);
  while (block && tovek_threadpool_queue_is_empty(&pool.free_queue)) {
    pthread_cond_wait(&pool.free_cond, &pool.free_lock);
  }
  return tovek_threadpool_queue_dequeue(&pool.free_queue);
}

ThreadPoolTask* take_pending_task(ThreadPool& pool, bool block) {
  MutexLock lock(pool.pending_lock);
  while (block && tovek_threadpool_queue_is_empty(&pool.pending) && !pool.shutdown) {
    pthread_cond_wait(&pool.pending_cond, &pool.pending_lock);
  }
  return tovek_threadpool_queue_dequeue(&pool.pending);
}

void run_and_recycle(ThreadPool& pool, ThreadPoolTask* task) {
  if (task->fn) task->fn(task->arg);
  tovek_threadpool_task_init(task);
  hand_over(task, pool.free_queue, pool.free_lock, pool.free_cond);
}

void* tovek_threadpool_worker(void* argument) {
  auto* pool = static_cast<ThreadPool*>(argument);
  while (ThreadPoolTask* task = tovek_threadpool_task_get_task(pool)) run_and_recycle(*pool, task);
  return nullptr;
}

void* tovek_threadpool_reaper(void* argument) {
  auto* pool = static_cast<ThreadPool*>(argument);
  {
    MutexLock lock(pool->pending_lock);
    pool->shutdown = 1;
    pthread_cond_broadcast(&pool->pending_cond);
  }
  for (int i = 0; i < pool->thread_count; ++i) pthread_join(pool->threads[i], nullptr);
  pthread_cond_destroy(&pool->pending_cond);
  pthread_cond_destroy(&pool->free_cond);
  pthread_mutex_destroy(&pool->pending_lock);
  pthread_mutex_destroy(&pool->free_lock);
  std::free(pool->threads);
  std::free(pool);
  return nullptr;
}

// A pool with room for `workers` threads, none of them started.
ThreadPool* allocate_pool(int workers) {
  auto* pool = static_cast<ThreadPool*>(std::calloc(1, sizeof(ThreadPool)));
  if (!pool) return nullptr;
  pool->threads = static_cast<pthread_t*>(std::calloc(std::max(workers, 1), sizeof(pthread_t)));
  if (!pool->threads) {
    std::free(pool);
    return nullptr;
  }
  pool->free_lock = PTHREAD_MUTEX_INITIALIZER;
  pool->pending_lock = PTHREAD_MUTEX_INITIALIZER;
  pool->free_cond = PTHREAD_COND_INITIALIZER;
  pool->pending_cond = PTHREAD_COND_INITIALIZER;
  for (ThreadPoolTask& task : pool->tasks) tovek_threadpool_queue_enqueue(&pool->free_queue, &task);
  return pool;
}

}  // namespace

void xjpeg::drain_pending_tasks(ThreadPool& pool) {
  while (ThreadPoolTask* task = take_pending_task(pool, /*block=*/false)) {
    run_and_recycle(pool, task);
  }
}

ThreadPool* tovek_threadpool_init(int workers) {
  if (workers > UINT16_MAX) return nullptr;
  ThreadPool* pool = allocate_pool(workers);
  if (!pool) return nullptr;
  for (; pool->thread_count < workers; ++pool->thread_count) {
    pthread_t* thread = &pool->threads[pool->thread_count];
    if (pthread_create(thread, nullptr, tovek_threadpool_worker, pool) != 0) {
      // The workers that did start are idle, so waiting for them is brief and needs no thread.
      tovek_threadpool_free(pool, /*wait=*/1);
      return nullptr;
    }
  }
  return pool;
}

int tovek_threadpool_add_task(ThreadPool* pool, ThreadPoolFn fn, void* arg, int block) {
  if (!pool) return XJPEG_POOL_ERROR;
  ThreadPoolTask* task = take_free_record(*pool, block);
  if (!task) return XJPEG_POOL_FULL;
  *task = {fn, arg};
  hand_over(task, pool->pending, pool->pending_lock, pool->pending_cond);
  return XJPEG_POOL_QUEUED;
}

void tovek_threadpool_free(ThreadPool* pool, int wait) {
  if (!pool) return;
  pthread_t reaper;
  if (!wait && pthread_create(&reaper, nullptr, tovek_threadpool_reaper, pool) == 0) {
    pthread_detach(reaper);
  } else {
    tovek_threadpool_reaper(pool);
  }
}

ThreadPoolTask* tovek_threadpool_task_get_task(ThreadPool* pool) {
  return take_pending_task(*pool, /*block=*/true);
}

void tovek_threadpool_task_init(ThreadPoolTask* task) { *task = {}; }

int tovek_threadpool_queue_enqueue(ThreadPoolQueue* queue, ThreadPoolTask* task) {
  if (queue->count == XJPEG_POOL_CAPACITY || queue->slots[queue->tail]) return -1;
  queue->slots[queue->tail] = task;
  queue->tail = next_slot(queue->tail);
  ++queue->count;
  return 0;
}

ThreadPoolTask* tovek_threadpool_queue_dequeue(ThreadPoolQueue* queue) {
  if (!queue || queue->count == 0) return nullptr;
  ThreadPoolTask* task = queue->slots[queue->head];
  queue->slots[queue->head] = nullptr;
  queue->head = next_slot(queue->head);
  if (--queue->count == 0) queue->head = queue->tail = 0;
  return task;
}

int tovek_threadpool_queue_is_empty(const ThreadPoolQueue* queue) { return queue->count == 0; }

int tovek_threadpool_queue_getsize(const ThreadPoolQueue* queue) {
  return static_cast<int>(queue->count);
}
