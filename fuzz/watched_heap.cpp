#include "watched_heap.h"

#include <malloc.h>
#include <sanitizer/asan_interface.h>

#include <atomic>
#include <cstring>

#include "harness.h"

namespace xjpeg::testing {
namespace {

constexpr char kTail[] = "Two vectors of text that no sample row or block of the library holds";

std::atomic<uint8_t> next_fill;

}  // namespace

void restart_heap_fills() { next_fill = 0; }

extern "C" void* __wrap_TOVEKDORV_OsMalloc(size_t size) {
  constexpr uint8_t kFillStep = 37;
  auto* block = static_cast<uint8_t*>(malloc(size + sizeof kTail));
  if (!block) return nullptr;
  std::memset(block, next_fill += kFillStep, size);
  std::memcpy(block + size, kTail, sizeof kTail);
  ASAN_POISON_MEMORY_REGION(block + size, sizeof kTail);
  return block;
}

// A block from the caller or from realloc has no tail, and so no poison.
extern "C" void __wrap_TOVEKDORV_OsFree(void* block) {
  uint8_t* end = static_cast<uint8_t*>(block) + malloc_usable_size(block);
  if (end != block && __asan_address_is_poisoned(end - 1)) {
    ASAN_UNPOISON_MEMORY_REGION(end - sizeof kTail, sizeof kTail);
    expect(std::memcmp(end - sizeof kTail, kTail, sizeof kTail) == 0,
           "no kernel writes past a block of the heap");
  }
  free(block);
}

// The sanitizer's blocks are aligned as they are, and room for aligning would hide small overruns.
extern "C" void* __wrap_DORV_FakeMalloc(void* /*context*/, size_t size) {
  return __wrap_TOVEKDORV_OsMalloc(size);
}

extern "C" void __wrap_DORV_FakeFree(void* block) { __wrap_TOVEKDORV_OsFree(block); }

}  // namespace xjpeg::testing
