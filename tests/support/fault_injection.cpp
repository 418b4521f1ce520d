/*
 * Stands between the code under test and the C library: the linker's wrap option sends a call of
 * malloc to __wrap_malloc, and __real_malloc reaches the real one. Each wrapper that takes
 * something first asks the plan of its resource whether to refuse, and successful takes and
 * returns move the live counters. InjectedFault arms and disarms a plan. Files opened while a disk
 * fault is armed are replaced by a stream whose callbacks consult the plans too.
 */
#include "support/fault_injection.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <initializer_list>

extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* block, size_t size);
void __real_free(void* block);
int __real_pthread_create(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
int __real_pthread_join(pthread_t thread, void** result);
FILE* __real_fopen64(const char* path, const char* mode);
int __real_fclose(FILE* file);
}

namespace xjpeg::testing {
namespace {

// Any stronger order would hide the library's races from the thread sanitizer.
constexpr auto kRelaxed = std::memory_order_relaxed;

// Static storage starts this at zero, so a resource without a fault is unarmed. `successes_left`
// falls below zero with the first refusal.
struct Plan {
  std::atomic<bool> armed;
  std::atomic<bool> lasting;
  std::atomic<int> successes_left;
};

// The array is sized by kCloses, which must stay the last enumerator. There is one plan for each
// resource, so two live faults on the same one would overwrite each other.
Plan& plan_of(Resource resource) {
  static Plan plans[static_cast<int>(Resource::kCloses) + 1];
  return plans[static_cast<int>(resource)];
}

// errno is touched only on a refusal, so a granted call reports the system's own error.
bool fails(Resource resource, int error) {
  if (!refuses(resource)) return false;
  errno = error;
  return true;
}

std::atomic<int> live_blocks, live_threads, live_files;

template <class T>
T* counted(T* taken, std::atomic<int>& live) {
  if (taken) live.fetch_add(1, kRelaxed);
  return taken;
}

int descriptor(void* file) { return fileno(static_cast<FILE*>(file)); }

// The cookie is the real FILE, but reads, writes and seeks go straight to its descriptor, so only
// the outer stream buffers.
constexpr cookie_io_functions_t kFaultyDisk = {
    .read = [](void* file, char* bytes, size_t count) -> ssize_t {
      return fails(Resource::kReads, EIO) ? -1 : read(descriptor(file), bytes, count);
    },
    .write = [](void* file, const char* bytes, size_t count) -> ssize_t {
      // fopencookie takes 0, not -1, as the sign of a failed write.
      return fails(Resource::kWrites, ENOSPC) ? 0 : write(descriptor(file), bytes, count);
    },
    .seek =
        [](void* file, off64_t* offset, int whence) {
          *offset = fails(Resource::kSeeks, EIO) ? -1 : lseek64(descriptor(file), *offset, whence);
          // The new position goes back through `offset`; the result only tells success from
          // failure.
          return *offset < 0 ? -1 : 0;
        },
    .close =
        [](void* file) {
          // The real file is closed even when a failure is to be reported, so an injected fault
          // leaks no descriptor.
          const int result = __real_fclose(static_cast<FILE*>(file));
          return fails(Resource::kCloses, EIO) ? EOF : result;
        },
};

bool disk_is_faulty() {
  using enum Resource;
  for (const Resource resource : {kReads, kSeeks, kWrites, kCloses}) {
    if (plan_of(resource).armed.load(kRelaxed)) return true;
  }
  return false;
}

}  // namespace

// `armed` is set last, because refuses() looks at the other two fields only once it is true.
InjectedFault::InjectedFault(Resource resource, int successes, bool lasting) : resource_(resource) {
  Plan& plan = plan_of(resource);
  plan.successes_left = successes;
  plan.lasting = lasting;
  plan.armed = true;
}

InjectedFault::~InjectedFault() { plan_of(resource_).armed = false; }

// Zero means that the grants are used up but nothing has been refused yet.
bool InjectedFault::struck() const { return plan_of(resource_).successes_left < 0; }

bool refuses(Resource resource) {
  Plan& plan = plan_of(resource);
  if (!plan.armed.load(kRelaxed)) return false;
  // fetch_sub returns the old count, so just one request sees 0. With one success, the first
  // request sees 1 and passes, the second sees 0 and is refused, and later ones see negative
  // counts and are refused only if `lasting`.
  const int left = plan.successes_left.fetch_sub(1, kRelaxed);
  return left == 0 || (left < 0 && plan.lasting.load(kRelaxed));
}

Holdings holdings() { return {live_blocks, live_threads, live_files}; }

extern "C" {

void* __wrap_malloc(size_t size) {
  return fails(Resource::kMemory, ENOMEM) ? nullptr : counted(__real_malloc(size), live_blocks);
}

void* __wrap_calloc(size_t count, size_t size) {
  if (fails(Resource::kMemory, ENOMEM)) return nullptr;
  return counted(__real_calloc(count, size), live_blocks);
}

// A null block is a new allocation and is counted as such. Otherwise one block replaces another
// and the count stays; after a refusal the old block is still valid.
void* __wrap_realloc(void* block, size_t size) {
  if (!block) return __wrap_malloc(size);
  return fails(Resource::kMemory, ENOMEM) ? nullptr : __real_realloc(block, size);
}

void __wrap_free(void* block) {
  if (block) live_blocks.fetch_sub(1, kRelaxed);
  __real_free(block);
}

int __wrap_pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                          void* (*start)(void*), void* argument) {
  // pthread_create returns its error and does not use errno, hence refuses() and not fails().
  if (refuses(Resource::kThreads)) return EAGAIN;
  const int error = __real_pthread_create(thread, attributes, start, argument);
  if (!error) live_threads.fetch_add(1, kRelaxed);
  return error;
}

int __wrap_pthread_join(pthread_t thread, void** result) {
  const int error = __real_pthread_join(thread, result);
  if (!error) live_threads.fetch_sub(1, kRelaxed);
  return error;
}

// On 32 bits the C library's header sends fopen here.
FILE* __wrap_fopen64(const char* path, const char* mode) {
  FILE* file = fails(Resource::kOpens, EMFILE) ? nullptr : __real_fopen64(path, mode);
  // The choice is made at opening: a disk fault armed later does not reach a file that is already
  // open.
  if (file && disk_is_faulty()) file = fopencookie(file, mode, kFaultyDisk);
  return counted(file, live_files);
}

FILE* __wrap_fopen(const char* path, const char* mode) { return __wrap_fopen64(path, mode); }

// The count drops whatever fclose returns, since the stream is gone even after an error. For a
// wrapped file the inner close goes to __real_fclose and is not counted again.
int __wrap_fclose(FILE* file) {
  live_files.fetch_sub(1, kRelaxed);
  return __real_fclose(file);
}

}  // extern "C"

}  // namespace xjpeg::testing
