#include "support/fault_injection.h"

#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

namespace xjpeg::testing {
namespace {

struct Plan {
  std::atomic<bool> armed;
  std::atomic<bool> lasting;
  std::atomic<int> successes_left;
};

Plan& plan_of(Resource resource) {
  static Plan plans[2];
  return plans[static_cast<int>(resource)];
}

// Relaxed, since any stronger order would hide the library's races from the thread sanitizer.
bool refuses(Resource resource) {
  Plan& plan = plan_of(resource);
  if (!plan.armed.load(std::memory_order_relaxed)) return false;
  const int left = plan.successes_left.fetch_sub(1, std::memory_order_relaxed);
  return left == 0 || (left < 0 && plan.lasting.load(std::memory_order_relaxed));
}

}  // namespace

InjectedFault::InjectedFault(Resource resource, int successes, bool lasting) : resource_(resource) {
  Plan& plan = plan_of(resource);
  plan.successes_left = successes;
  plan.lasting = lasting;
  plan.armed = true;
}

InjectedFault::~InjectedFault() { plan_of(resource_).armed = false; }

bool InjectedFault::struck() const { return plan_of(resource_).successes_left < 0; }

extern "C" {

void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* block, size_t size);
int __real_pthread_create(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

void* __wrap_malloc(size_t size) {
  return refuses(Resource::kMemory) ? nullptr : __real_malloc(size);
}

void* __wrap_calloc(size_t count, size_t size) {
  return refuses(Resource::kMemory) ? nullptr : __real_calloc(count, size);
}

void* __wrap_realloc(void* block, size_t size) {
  return refuses(Resource::kMemory) ? nullptr : __real_realloc(block, size);
}

int __wrap_pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                          void* (*start)(void*), void* argument) {
  if (refuses(Resource::kThreads)) return EAGAIN;
  return __real_pthread_create(thread, attributes, start, argument);
}

}  // extern "C"

}  // namespace xjpeg::testing
