// A buffer that faults on any access past its end. Sanitizers do not see into the vector kernels,
// but the processor does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "support/bytes.h"

namespace xjpeg::testing {

// The last byte touches an inaccessible page. Another lies before the first byte; the gap up to it
// holds a pattern, and the destructor aborts when that has changed.
class GuardedBuffer {
 public:
  static constexpr uint8_t kDefaultFill = 0xA5;

  explicit GuardedBuffer(size_t size, uint8_t fill = kDefaultFill);
  explicit GuardedBuffer(std::span<const uint8_t> contents);
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;
  ~GuardedBuffer();

  uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  uint8_t& operator[](size_t index) const { return data_[index]; }
  Bytes bytes() const { return {data_, data_ + size_}; }

 private:
  uint8_t* mapping_;
  size_t mapping_size_;
  uint8_t* data_;
  size_t size_;
};

}  // namespace xjpeg::testing
