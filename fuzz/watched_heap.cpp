#include "watched_heap.h"

#include <malloc.h>
#include <sanitizer/asan_interface.h>

#include <atomic>
#include <cstdint>
#include <cstring>

#include "harness.h"

namespace xjpeg::testing {
namespace {

constexpr char kTail[] = "Two vectors of text that no sample row or block of the library holds";

std::atomic<uint8_t> next_fill;

// Of the blocks with a tail, which are those that the wrapper has made.
std::atomic<size_t> bytes_held;
std::atomic<size_t> most_bytes_held = SIZE_MAX;

}  // namespace

void restart_heap_fills() { next_fill = 0; }

HeapLimit::HeapLimit(size_t bytes) { most_bytes_held = bytes_held + bytes; }

HeapLimit::~HeapLimit() { most_bytes_held = SIZE_MAX; }

extern "C" void* __wrap_TOVEKDORV_OsMalloc(size_t size) {
  constexpr uint8_t kFillStep = 37;
  auto* block = static_cast<uint8_t*>(malloc(size + sizeof kTail));
  if (!block) return nullptr;
  expect((bytes_held += malloc_usable_size(block)) <= most_bytes_held,
         "the library holds no more memory than the input justifies");
  std::memset(block, next_fill += kFillStep, size);
  std::memcpy(block + size, kTail, sizeof kTail);
  ASAN_POISON_MEMORY_REGION(block + size, sizeof kTail);
  return block;
}

// A block from the caller or from realloc has no tail, and so no poison.
extern "C" void __wrap_TOVEKDORV_OsFree(void* block) {
  const size_t size = malloc_usable_size(block);
  uint8_t* end = static_cast<uint8_t*>(block) + size;
  if (end != block && __asan_address_is_poisoned(end - 1)) {
    ASAN_UNPOISON_MEMORY_REGION(end - sizeof kTail, sizeof kTail);
    expect(std::memcmp(end - sizeof kTail, kTail, sizeof kTail) == 0,
           "no kernel writes past a block of the heap");
    bytes_held -= size;
  }
  free(block);
}

// The sanitizer's blocks are aligned as they are, and room for aligning would hide small overruns.
extern "C" void* __wrap_DORV_FakeMalloc(void* /*context*/, size_t size) {
  return __wrap_TOVEKDORV_OsMalloc(size);
}

extern "C" void __wrap_DORV_FakeFree(void* block) { __wrap_TOVEKDORV_OsFree(block); }

}  // namespace xjpeg::testing
