// The registry of native objects that Java holds as ints.
//
// No int from Java is ever cast to a pointer: it is looked up here, so one that is stale, forged or
// of another kind finds nothing. Where pointers have 32 bits the int is the object's address, which
// a later object may reuse; elsewhere it is a serial number.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

namespace xjpeg::jni {

// One bit each, so that a look-up can accept several.
using HandleKinds = unsigned;
enum HandleKind : HandleKinds {
  kDecodeHandle = 1,  // a DecInfo that the native which finishes its decode destroys
  kRegionHandle = 2,  // a DecInfo that only nativeClean destroys
  kBufferHandle = 4,  // bytes
  kExifHandle = 8,    // an ExifInfo
};
inline constexpr HandleKinds kAnyRecordHandle = kDecodeHandle | kRegionHandle;

using ObjectFn = void (*)(void* object);

struct HandleEntry;

// The sole use of a registered object, for the length of a scope. See Lease.
class UntypedLease {
 public:
  UntypedLease(UntypedLease&& other) noexcept
      : entry_(std::exchange(other.entry_, nullptr)), consumed_(other.consumed_) {}
  ~UntypedLease();

  explicit operator bool() const { return entry_ != nullptr; }
  int32_t handle() const;
  HandleKind kind() const;
  void change_kind(HandleKind kind);

  // Whether the object is destroyed when the lease ends. Until then a cancel still reaches it.
  void consume() { consumed_ = true; }
  void keep() { consumed_ = false; }

 protected:
  UntypedLease(int32_t handle, HandleKinds kinds);
  UntypedLease(void* object, ObjectFn destroy, HandleKind kind);
  void* object() const;

 private:
  HandleEntry* entry_ = nullptr;
  bool consumed_ = false;
};

template <class T>
class Lease : public UntypedLease {
 public:
  // Waits while another thread has the object. Empty when there is no such object, or no longer.
  Lease(int32_t handle, HandleKinds kinds) : UntypedLease(handle, kinds) {}

  // Registers a new object, which is consumed unless keep() is called. Empty when the object is
  // null or memory runs out.
  template <class Deleter>
  Lease(std::unique_ptr<T, Deleter> owner, HandleKind kind)
      : UntypedLease(
            owner.release(), [](void* object) { Deleter{}(static_cast<T*>(object)); }, kind) {}

  T* get() const { return static_cast<T*>(object()); }
  T& operator*() const { return *get(); }
  T* operator->() const { return get(); }
};

// Destroys the object, if there is one, as soon as no other thread has it.
void release_handle(int32_t handle, HandleKinds kinds);

// Runs `action` on the object, if there is one, without waiting for the thread that has it. The
// object cannot be destroyed meanwhile. The action must be brief and must not use the registry.
void interrupt_handle(int32_t handle, HandleKinds kinds, ObjectFn action);

}  // namespace xjpeg::jni
