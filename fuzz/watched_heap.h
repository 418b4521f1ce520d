// Wraps the library's allocator at link time, for two faults that AddressSanitizer misses.
//
// Each block starts out with a fill of its own, so a byte that is used before it is set makes two
// runs differ. And a pattern follows it, which shows a vector kernel's write past the end.
#pragma once

namespace xjpeg::testing {

// Makes the fills independent of the inputs before this one.
void restart_heap_fills();

}  // namespace xjpeg::testing
