// The library's allocator, plain and aligned.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/memory.h"
#include "xjpeg/os.h"

namespace xjpeg {
namespace {

uint32_t refusals = 0;

// A request for nothing may well give null.
void* counted(void* block, size_t size) {
  if (!block && size != 0) __atomic_add_fetch(&refusals, 1, __ATOMIC_RELAXED);
  return block;
}

}  // namespace

uint32_t refused_allocations() { return __atomic_load_n(&refusals, __ATOMIC_RELAXED); }

}  // namespace xjpeg

void* TOVEKDORV_OsMalloc(size_t size) { return xjpeg::counted(std::malloc(size), size); }

void* TOVEKDORV_OsRealloc(void* block, size_t size) {
  return xjpeg::counted(std::realloc(block, size), size);
}

void TOVEKDORV_OsFree(void* block) { std::free(block); }

void* TOVEKDORV_OsMemset(void* destination, int value, size_t count) {
  return std::memset(destination, value, count);
}

void* TOVEKDORV_OsMemcpy(void* destination, const void* source, size_t count) {
  return std::memcpy(destination, source, count);
}

// The pointer just before an aligned block holds the address of the allocation around it.
void* DORV_FakeMalloc(void* /*context*/, size_t size) {
  constexpr size_t kAlignment = 16;
  constexpr size_t kSlack = 2 * kAlignment;
  static_assert(sizeof(void*) + kAlignment - 1 <= kSlack);
  if (size > PTRDIFF_MAX - kSlack - kAlignment) return nullptr;

  const size_t total = (size + kSlack + kAlignment - 1) & ~(kAlignment - 1);
  auto* allocation = static_cast<uint8_t*>(TOVEKDORV_OsMalloc(total));
  if (!allocation) return nullptr;
  uint8_t* block = allocation + sizeof(void*);
  block += -reinterpret_cast<uintptr_t>(block) % kAlignment;
  std::memcpy(block - sizeof(void*), &allocation, sizeof(void*));
  return block;
}

void DORV_FakeFree(void* block) {
  if (block) TOVEKDORV_OsFree(static_cast<void**>(block)[-1]);
}
