// The convenience API's encodes on a pool that the caller keeps.
#include <cstring>

#include "platform/memory.h"
#include "xjpeg/convenience.h"

using namespace xjpeg;

namespace {

// Frees the copied path and the task, but not the pixels, which the task only borrows.
struct FreeTask {
  void operator()(EncodeTask* task) const {
    TOVEKDORV_OsFree(task->path);
    TOVEKDORV_OsFree(task);
  }
};

using TaskPtr = std::unique_ptr<EncodeTask, FreeTask>;

// The frame's pointer is stored without copying the pixels, so the caller must keep them until the
// task has run. The three nulls stand for the path and the two outputs, which the callers fill in
// afterwards.
TaskPtr make_task(const uint8_t* frame, int width, int height, PixelFormat format, int quality) {
  return TaskPtr(
      make_owned<EncodeTask>(frame, nullptr, nullptr, nullptr, format, width, height, quality)
          .release());
}

int queue(TaskPtr task, ThreadPool* pool) {
  // A pool without workers would neither run the task nor free it.
  if (!pool || pool->thread_count == 0) return XJPEG_POOL_ERROR;
  const auto run = [](void* queued) { encodeAsync(static_cast<EncodeTask*>(queued)); };
  const int result = tovek_threadpool_add_task(pool, run, task.get(), /*block=*/0);
  // A worker may already have run and freed a queued task, so ownership is dropped without
  // touching it. Under any other result the task is still ours and is freed on return.
  if (result == XJPEG_POOL_QUEUED) static_cast<void>(task.release());
  return result;
}

}  // namespace

ThreadPool* initTask(int threads) { return tovek_threadpool_init(threads); }

int encodeJPEGToFileAsync(const uint8_t* frame, int width, int height, PixelFormat format,
                          const char* path, int quality, ThreadPool* pool) {
  TaskPtr task = make_task(frame, width, height, format, quality);
  if (!task || !path) return XJPEG_POOL_ERROR;
  // The extra byte holds the terminating zero. The task gets its own copy, so the caller may free
  // its string as soon as this call returns.
  const size_t path_bytes = std::strlen(path) + 1;
  task->path = static_cast<char*>(TOVEKDORV_OsMalloc(path_bytes));
  if (!task->path) return XJPEG_POOL_ERROR;
  std::memcpy(task->path, path, path_bytes);
  // encodeAsync refuses a task whose `outBuf` is null. A file task has no output buffer, so this
  // only gets it past that check; the path branch never reads it.
  task->outBuf = reinterpret_cast<uint8_t**>(&task->path);
  return queue(std::move(task), pool);
}

int encodeJPEGToBufferAsync(const uint8_t* frame, int width, int height, PixelFormat format,
                            uint8_t** out, uint32_t* out_size, int quality, ThreadPool* pool) {
  TaskPtr task = make_task(frame, width, height, format, quality);
  if (!task) return XJPEG_POOL_ERROR;
  // The worker passes both pointers on to the encoder later, so they must stay valid until the
  // task has run, not just until this call returns.
  task->outBuf = out;
  task->outSize = out_size;
  return queue(std::move(task), pool);
}

// The pool is freed as well as waited for, so it must not be used afterwards.
void waitTask(ThreadPool* pool) { tovek_threadpool_free(pool, /*wait=*/1); }

void encodeAsync(EncodeTask* task) {
  // Takes ownership first, so that every return below frees the task. A null task is fine here,
  // since a unique_ptr calls no deleter for null.
  const TaskPtr owner(task);
  if (!task || !task->data || !task->outBuf) return;
  if (task->width <= 0 || task->height <= 0 || task->quality <= 0) return;
  // The path decides the destination. The encoder's result is dropped in both branches, so a
  // caller learns only whether the task was queued.
  if (task->path) {
    encodeJPEGToFile(task->data, task->width, task->height, task->format, task->path,
                     task->quality);
  } else {
    encodeJPEGToBuffer(task->data, task->width, task->height, task->format, task->outBuf,
                       task->outSize, task->quality);
  }
}
