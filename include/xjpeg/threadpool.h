/* A pool of worker threads. Its task records circulate between a queue of free ones and a queue of
 * pending ones, so that adding a task never allocates.
 *
 * The layout is public because a caller may help the workers: holding `pending_lock` it dequeues a
 * task from `pending`, which is then its alone to run. No code holds both locks at once. */
#ifndef XJPEG_THREADPOOL_H_
#define XJPEG_THREADPOOL_H_

#include <pthread.h>
#include <stdint.h>

#include "xjpeg/api.h"

/* The most tasks that can be queued or running at once. */
enum { XJPEG_POOL_CAPACITY = 2000 };

/* Results of tovek_threadpool_add_task. */
enum { XJPEG_POOL_QUEUED = 1, XJPEG_POOL_ERROR = -1, XJPEG_POOL_FULL = -2 };

typedef void (*ThreadPoolFn)(void* arg);

typedef struct ThreadPoolTask {
  ThreadPoolFn fn;
  void* arg;
} ThreadPoolTask;

/* A ring, first in, first out. */
typedef struct ThreadPoolQueue {
  uint32_t head; /* the oldest entry */
  uint32_t tail; /* where the next one goes */
  uint32_t count;
  ThreadPoolTask* slots[XJPEG_POOL_CAPACITY]; /* NULL where there is no entry */
} ThreadPoolQueue;

typedef struct ThreadPool {
  ThreadPoolQueue pending;
  ThreadPoolQueue free_queue;
  ThreadPoolTask tasks[XJPEG_POOL_CAPACITY];
  uint16_t thread_count;
  uint16_t shutdown;
  pthread_t* threads;
  pthread_mutex_t free_lock;    /* guards free_queue */
  pthread_mutex_t pending_lock; /* guards pending and shutdown */
  pthread_cond_t free_cond;     /* free_queue is no longer empty */
  pthread_cond_t pending_cond;  /* pending is no longer empty, or shutdown is set */
} ThreadPool;

/* Starts `workers` threads (none if that is below 1, and at most 65535). Returns a pool for
 * tovek_threadpool_free, or NULL when memory or threads run out. */
XJPEG_API ThreadPool* tovek_threadpool_init(int workers);

/* Queues fn(arg). When the pool is full it waits for room if `block` is set, and otherwise returns
 * XJPEG_POOL_FULL. A NULL pool gives XJPEG_POOL_ERROR. */
XJPEG_API int tovek_threadpool_add_task(ThreadPool* pool, ThreadPoolFn fn, void* arg, int block);

/* Lets the workers run every pending task, joins them and frees the pool; a pool without workers
 * discards its tasks. If `wait` is 0 a thread of its own does so, provided one can be started. Not
 * to be called from a task. NULL is ignored. */
XJPEG_API void tovek_threadpool_free(ThreadPool* pool, int wait);

/* Waits for a pending task and takes it. NULL once the pool is shut down and none is left. */
XJPEG_API ThreadPoolTask* tovek_threadpool_task_get_task(ThreadPool* pool);

/* Clears a task record. */
XJPEG_API void tovek_threadpool_task_init(ThreadPoolTask* task);

/* The queue functions take no lock: the caller holds the queue's. */

/* Appends a task. Returns 0, or -1 when there is no room. */
XJPEG_API int tovek_threadpool_queue_enqueue(ThreadPoolQueue* queue, ThreadPoolTask* task);

/* Takes the oldest task. NULL for an empty or NULL queue. */
XJPEG_API ThreadPoolTask* tovek_threadpool_queue_dequeue(ThreadPoolQueue* queue);

/* 1 when the queue holds no task, else 0. */
XJPEG_API int tovek_threadpool_queue_is_empty(const ThreadPoolQueue* queue);

/* The number of tasks in the queue. */
XJPEG_API int tovek_threadpool_queue_getsize(const ThreadPoolQueue* queue);

#endif
