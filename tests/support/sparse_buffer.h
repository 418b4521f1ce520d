// A buffer of gigabytes for a picture of which a test writes only a few pixels.
#pragma once

#include <cstddef>
#include <cstdint>

namespace xjpeg::testing {

// Reads as zeros. Only the pages that are written take memory, and the system promises none in
// advance, so any size that fits the address space can be had.
class SparseBuffer {
 public:
  explicit SparseBuffer(uint64_t size);
  SparseBuffer(const SparseBuffer&) = delete;
  SparseBuffer& operator=(const SparseBuffer&) = delete;
  ~SparseBuffer();

  uint8_t* data() const { return data_; }
  uint8_t& operator[](uint64_t index) const { return data_[index]; }

 private:
  uint8_t* data_;
  size_t size_;
};

}  // namespace xjpeg::testing
