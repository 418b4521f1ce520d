// Wraps the library's allocator at link time, for three faults that AddressSanitizer misses.
//
// Each block starts out with a fill of its own, so a byte that is used before it is set makes two
// runs differ. A pattern follows it, which shows a vector kernel's write past the end. And what the
// blocks take together may be held to a limit, beyond which an input is a finding.
#pragma once

#include <cstddef>

namespace xjpeg::testing {

// Makes the fills independent of the inputs before this one.
void restart_heap_fills();

// While it lives, the library may hold `bytes` more than it held before in blocks of its heap.
class HeapLimit {
 public:
  explicit HeapLimit(size_t bytes);
  HeapLimit(const HeapLimit&) = delete;
  HeapLimit& operator=(const HeapLimit&) = delete;
  ~HeapLimit();
};

}  // namespace xjpeg::testing
