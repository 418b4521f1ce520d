/*
 * Samples the heap from the record's check callback, which is swapped in for one decode and then
 * put back.
 */
#include "support/heap.h"

#include <malloc.h>

#include <algorithm>
#include <utility>

namespace xjpeg::testing {
namespace {

size_t peak = 0;

size_t heap_in_use() {
  const struct mallinfo2 heap = mallinfo2();
  return heap.uordblks + heap.hblkhd;
}

uint32_t note_heap(DecInfo*, uint32_t) {
  peak = std::max(peak, heap_in_use());
  return 1;
}

}  // namespace

size_t peak_heap_of(DecInfo& record, const std::function<void()>& decode) {
  const DecCheckFn usual_check = std::exchange(record.check_fn, note_heap);
  const size_t before = peak = heap_in_use();
  decode();
  // One last sample covers a decode that made no check.
  note_heap(&record, 0);
  record.check_fn = usual_check;
  return peak - before;
}

}  // namespace xjpeg::testing
