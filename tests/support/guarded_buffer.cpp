/*
 * Maps whole pages with an inaccessible one at each end and places the data flush against the
 * last, so that an overrun faults at once.
 */
#include "support/guarded_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

#include "platform/arithmetic.h"
#include "support/require.h"

namespace xjpeg::testing {
namespace {

constexpr uint8_t kGapPattern = 0xC3;

size_t page_size() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

}  // namespace

GuardedBuffer::GuardedBuffer(size_t size, uint8_t fill) : size_(size) {
  const size_t usable = round_up(size, page_size());
  mapping_size_ = usable + 2 * page_size();
  void* mapping = mmap(nullptr, mapping_size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  require(mapping != MAP_FAILED, "out of memory");
  mapping_ = static_cast<uint8_t*>(mapping);
  uint8_t* gap = mapping_ + page_size();
  require(usable == 0 || mprotect(gap, usable, PROT_READ | PROT_WRITE) == 0,
          "cannot open the pages");
  // With 4096-byte pages, 5000 bytes take 8192 usable ones, and the data starts 3192 bytes into
  // them. For size 0, `data_` points at the closing guard page.
  data_ = gap + usable - size;
  std::fill(gap, data_, kGapPattern);
  std::fill_n(data_, size, fill);
}

GuardedBuffer::GuardedBuffer(std::span<const uint8_t> contents) : GuardedBuffer(contents.size()) {
  std::ranges::copy(contents, data_);
}

GuardedBuffer::~GuardedBuffer() {
  // Small underruns land in the gap and do not fault, so they show up only here.
  require(std::all_of(mapping_ + page_size(), data_, [](uint8_t b) { return b == kGapPattern; }),
          "a guarded buffer was written before its start");
  munmap(mapping_, mapping_size_);
}

}  // namespace xjpeg::testing
