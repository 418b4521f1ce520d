// Owning pointers over the library's allocator. Running out of memory is a result, never an abort.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <utility>

#include "xjpeg/os.h"

namespace xjpeg {

// How many requests the library's allocator has refused so far, on any thread.
uint32_t refused_allocations();

// Sees whether the allocator refuses a request while it lives, so that a public call that fails
// can report running out of memory whichever of its steps met it.
class AllocationWatch {
 public:
  AllocationWatch() : start_(refused_allocations()) {}
  bool saw_refusal() const { return refused_allocations() != start_; }

 private:
  uint32_t start_;
};

// The widest load or store of any vector kernel, and the alignment that they ask for.
inline constexpr size_t kVectorBytes = 32;

struct DestroyAndFree {
  template <class T>
  void operator()(T* object) const {
    object->~T();
    TOVEKDORV_OsFree(object);
  }
};

// One object in a block of TOVEKDORV_OsMalloc.
template <class T>
using Owned = std::unique_ptr<T, DestroyAndFree>;

// A new T{args...}, or null when memory runs out.
template <class T, class... Args>
Owned<T> make_owned(Args&&... args) {
  static_assert(alignof(T) <= alignof(std::max_align_t), "use a Buffer for over-aligned types");
  void* block = TOVEKDORV_OsMalloc(sizeof(T));
  return Owned<T>(block ? new (block) T{std::forward<Args>(args)...} : nullptr);
}

// An array of plain values whose first element lies on an `Alignment`-byte boundary.
template <class T, size_t Alignment = alignof(T)>
class Buffer {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  Buffer() = default;
  Buffer(Buffer&& other) noexcept { swap(other); }
  Buffer& operator=(Buffer other) noexcept {
    swap(other);
    return *this;
  }
  ~Buffer() { TOVEKDORV_OsFree(block_); }

  // Replaces the contents by `count` uninitialised elements. The count has 64 bits so that callers
  // can pass a product of sizes unchecked.
  [[nodiscard]] bool allocate(uint64_t count) {
    *this = {};
    if (count > (PTRDIFF_MAX - kSlack) / sizeof(T)) return false;
    const size_t bytes = static_cast<size_t>(count) * sizeof(T) + kSlack;
    block_ = static_cast<std::byte*>(TOVEKDORV_OsMalloc(bytes ? bytes : 1));
    if (!block_) return false;
    data_ = reinterpret_cast<T*>(block_ + (-reinterpret_cast<uintptr_t>(block_) & kSlack));
    size_ = static_cast<size_t>(count);
    return true;
  }

  [[nodiscard]] bool allocate_zeroed(uint64_t count) {
    if (!allocate(count)) return false;
    zero();
    return true;
  }

  void zero() { std::memset(static_cast<void*>(data_), 0, size_ * sizeof(T)); }

  explicit operator bool() const { return data_ != nullptr; }
  T* data() const { return data_; }
  size_t size() const { return size_; }
  T* begin() const { return data_; }
  T* end() const { return data_ + size_; }
  T& operator[](size_t index) const { return data_[index]; }
  std::span<T> span() const { return {data_, size_}; }

 private:
  static constexpr size_t kSlack = Alignment > alignof(std::max_align_t) ? Alignment - 1 : 0;

  void swap(Buffer& other) noexcept {
    std::swap(block_, other.block_);
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
  }

  std::byte* block_ = nullptr;
  T* data_ = nullptr;
  size_t size_ = 0;
};

template <class T>
using VectorBuffer = Buffer<T, kVectorBytes>;

}  // namespace xjpeg
