// Where an encode's bytes go: into a heap buffer that grows, or through a staging buffer to a file
// or a callback.
#pragma once

#include <cstdint>
#include <span>

#include "kernels/encode/bit_writer.h"
#include "xjpeg/encode.h"

namespace xjpeg::enc {

inline constexpr uint32_t kStagingBytes = 4096;

// The first failure is final: a memory buffer is freed, and nothing more is written. So a writer of
// several pieces need only look at `failed` after the last.
struct EncDest {
  EncSinkType type = XJPEG_SINK_MEMORY;
  FILE* file = nullptr;
  EncWriteFn write = nullptr;
  void* user = nullptr;

  uint8_t* buffer = nullptr;
  uint32_t capacity = 0;
  BitWriter writer;        // its `next` is the write position in `buffer`
  uint32_t handed_on = 0;  // bytes that have left for the file or the callback
  bool failed = false;

  // Takes over a block of malloc(), or starts without one.
  static EncDest memory(uint8_t* block, uint32_t block_size);
  // `staging` may be empty when only `append` is used.
  static EncDest staged(EncSinkType sink_type, FILE* open_file, std::span<uint8_t> staging);

  uint32_t offset() const { return static_cast<uint32_t>(writer.next - buffer); }
  uint32_t total() const { return failed ? 0 : handed_on + offset(); }
  std::span<const uint8_t> contents() const { return {buffer, offset()}; }

  // Makes sure that `writer` has room for `bytes`, which are at most kStagingBytes.
  [[nodiscard]] bool reserve(uint32_t bytes) {
    return capacity - offset() >= bytes || make_room(bytes);
  }

  void append(std::span<const uint8_t> bytes);

  // Hands on what is staged. Returns whether all output so far has succeeded.
  bool flush();

  void fail();

 private:
  // Grows a memory buffer by at least `bytes`; empties a staging buffer.
  bool make_room(size_t bytes);
  void grow(size_t bytes);
  void hand_on(std::span<const uint8_t> bytes);
};

// Enlarges a block of malloc(). Gives null for a null block, and null with the block freed when
// memory runs out.
XJPEG_API uint8_t* zem_jpeg_enc_realloc(uint8_t* buffer, uint32_t old_size, uint32_t extra);

}  // namespace xjpeg::enc
