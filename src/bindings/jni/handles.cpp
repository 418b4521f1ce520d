// The registry of native objects that Java holds as ints: a chained hash table under one lock.
#include "bindings/jni/handles.h"

#include <pthread.h>

#include "platform/memory.h"
#include "platform/thread.h"
#include "xjpeg/java_handles.h"

namespace xjpeg::jni {

struct HandleEntry {
  void* object;
  ObjectFn destroy;
  HandleKind kind;
  bool leased = true;
  int32_t handle = 0;
  HandleEntry* next = nullptr;
};

namespace {

constexpr int kBucketBits = 8;

// Tokens stay clear of the small numbers that a confused caller is most likely to pass.
constexpr int32_t kFirstToken = 1 << 20;

pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;  // guards everything below, and the entries
pthread_cond_t lease_ended = PTHREAD_COND_INITIALIZER;
HandleEntry* buckets[1 << kBucketBits];
int32_t entry_count = 0;
int32_t last_token = kFirstToken;

// The link that points at the handle's entry, or else the null link at the end of its chain.
HandleEntry*& link_to(int32_t handle) {
  constexpr uint32_t kGoldenRatio = 0x9E3779B9;  // spreads aligned addresses and counters alike
  HandleEntry** link = &buckets[static_cast<uint32_t>(handle) * kGoldenRatio >> (32 - kBucketBits)];
  while (*link && (*link)->handle != handle) link = &(*link)->next;
  return *link;
}

HandleEntry* find(int32_t handle, HandleKinds kinds) {
  HandleEntry* entry = link_to(handle);
  return entry && (entry->kind & kinds) ? entry : nullptr;
}

int32_t new_handle(void* object) {
  if (sizeof object == sizeof(int32_t)) {
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(object));
  }
  do {
    last_token = last_token == INT32_MAX ? kFirstToken : last_token + 1;
  } while (link_to(last_token));
  return last_token;
}

}  // namespace

UntypedLease::UntypedLease(int32_t handle, HandleKinds kinds) {
  const MutexLock lock(mutex);
  while ((entry_ = find(handle, kinds)) && entry_->leased) pthread_cond_wait(&lease_ended, &mutex);
  if (entry_) entry_->leased = true;
}

UntypedLease::UntypedLease(void* object, ObjectFn destroy, HandleKind kind) : consumed_(true) {
  if (!object) return;
  entry_ = make_owned<HandleEntry>(object, destroy, kind).release();
  if (!entry_) {
    destroy(object);
    return;
  }
  const MutexLock lock(mutex);
  entry_->handle = new_handle(object);
  link_to(entry_->handle) = entry_;
  ++entry_count;
}

UntypedLease::~UntypedLease() {
  if (!entry_) return;
  {
    const MutexLock lock(mutex);
    entry_->leased = false;
    if (consumed_) {
      link_to(entry_->handle) = entry_->next;
      --entry_count;
    }
    pthread_cond_broadcast(&lease_ended);
  }
  if (consumed_) {
    const Owned<HandleEntry> entry(entry_);
    entry->destroy(entry->object);
  }
}

int32_t UntypedLease::handle() const { return entry_->handle; }
HandleKind UntypedLease::kind() const { return entry_->kind; }
void* UntypedLease::object() const { return entry_ ? entry_->object : nullptr; }

void UntypedLease::change_kind(HandleKind kind) {
  const MutexLock lock(mutex);
  entry_->kind = kind;
}

void release_handle(int32_t handle, HandleKinds kinds) {
  struct AnyObject;
  Lease<AnyObject>(handle, kinds).consume();
}

void interrupt_handle(int32_t handle, HandleKinds kinds, ObjectFn action) {
  const MutexLock lock(mutex);
  if (const HandleEntry* entry = find(handle, kinds)) action(entry->object);
}

}  // namespace xjpeg::jni

void* xjpeg_java_handle_address(int32_t handle) {
  using namespace xjpeg::jni;
  const xjpeg::MutexLock lock(mutex);
  const HandleEntry* entry = find(handle, kBufferHandle | kExifHandle);
  return entry ? entry->object : nullptr;
}

int32_t xjpeg_java_handle_count() {
  const xjpeg::MutexLock lock(xjpeg::jni::mutex);
  return xjpeg::jni::entry_count;
}
