/*
 * Holds one anonymous private mapping from constructor to destructor, which unmaps it by the
 * stored size.
 */
#include "support/sparse_buffer.h"

#include <sys/mman.h>

#include "support/require.h"

namespace xjpeg::testing {

SparseBuffer::SparseBuffer(uint64_t size) : size_(static_cast<size_t>(size)) {
  // With a 32-bit size_t, 4 GiB would narrow to 0, so the comparison fails.
  require(size_ == size, "no room for the buffer");
  void* mapping = mmap(nullptr, size_, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  require(mapping != MAP_FAILED, "out of address space");
  data_ = static_cast<uint8_t*>(mapping);
}

SparseBuffer::~SparseBuffer() { munmap(data_, size_); }

}  // namespace xjpeg::testing
