// The cursor through which the decoder reads its input, one window at a time.
#pragma once

#include <cstdint>
#include <span>

#include "xjpeg/api.h"
#include "xjpeg/io.h"

// The window holds the index + avail bytes of the input that end at offset `consumed`. It is a view
// of memory input, and a block of kWindowBytes for files and streams.
//
// A reader knows its own place and moves the record back there when it finds it elsewhere, so
// several readers may take turns on one record. One that has read nothing yet (all counters 0)
// starts wherever the record stands.
struct SourceReader {
  static constexpr int32_t kWindowBytes = XJPEG_IO_WINDOW_SIZE;

  IoRecord* io;
  uint32_t consumed;
  uint32_t size;   // of the input; 0 when unknown
  uint32_t index;  // of the next unread byte in the window
  int32_t avail;   // unread bytes in the window
  uint8_t* window;
  // A read or a seek has failed, as opposed to meeting the end. The input then seems to end here
  // for good, so only code that tolerates a short file has to ask.
  bool failed = false;

  // The input offset of the next unread byte.
  uint32_t offset() const { return consumed - static_cast<uint32_t>(avail); }
  // The input offset of the window's first byte.
  uint32_t window_offset() const { return offset() - index; }

  // Brings `count` bytes, at most half a window, into unread(). False at the end of the input.
  [[nodiscard]] bool ensure(int32_t count);

  // These take only bytes that are in the window already. Numbers are big-endian.
  std::span<const uint8_t> unread() const { return {window + index, static_cast<size_t>(avail)}; }
  void advance(int32_t count) {  // a negative count gives back bytes, at most `index`
    index += static_cast<uint32_t>(count);
    avail -= count;
  }
  uint8_t take_u8() {
    --avail;
    return window[index++];
  }
  uint16_t take_u16() {
    const uint8_t high = take_u8();
    return static_cast<uint16_t>(high << 8 | take_u8());
  }

  // Copies the next bytes, however many. False when the input ends first.
  [[nodiscard]] bool read(std::span<uint8_t> out);

  // Move to an input offset, without touching the input when the window holds it. False when the
  // input cannot go there: behind the window of a stream without rewind, or past the end of memory.
  // A place past the end of a file or stream may show only at the next read.
  [[nodiscard]] bool seek(uint64_t target);
  [[nodiscard]] bool skip(uint32_t count) { return seek(uint64_t{offset()} + count); }
};

// Makes `count` bytes readable in the window. Returns 2 when they were already, 1 after a refill
// and 0 when the input ends first or they do not fit beside the unread ones.
XJPEG_API uint32_t DORVJ_CheckBuffer(SourceReader* reader, int32_t count);

namespace xjpeg {

// A reader that owns its window block. It must not outlive its record.
class OwnedReader : public SourceReader {
 public:
  enum class Opened { kOk, kNoMemory, kCannotSeek };

  OwnedReader() : SourceReader{} {}
  OwnedReader(OwnedReader&& other) noexcept;
  OwnedReader& operator=(OwnedReader other) noexcept;
  ~OwnedReader();

  // Starts reading at `start`. The input is really sought there (a stream is rewound if it can be),
  // because other records may share its file or stream.
  [[nodiscard]] Opened open(IoRecord& input, uint32_t start = 0);

 private:
  uint8_t* block_ = nullptr;  // `window` leaves it when the input is, or becomes, memory
};

// A reader over bytes that no input record describes. Null or a negative size reads as empty.
class MemoryReader : public SourceReader {
 public:
  MemoryReader(const uint8_t* bytes, int32_t count);
  MemoryReader(const MemoryReader&) = delete;
  MemoryReader& operator=(const MemoryReader&) = delete;

 private:
  IoRecord record_{};
};

// Turns a caller's stream into library-owned memory, which TOVEKDORV_DestroyDecInfo frees; other
// input is left as it is. The reader goes on at the same offset and `size` becomes the true size.
// Bytes that a stream without rewind has left behind read as zeros. False when memory runs out or
// the stream fails; the input is then still a stream.
[[nodiscard]] bool load_stream_into_memory(SourceReader& reader);

}  // namespace xjpeg

inline bool SourceReader::ensure(int32_t count) {
  return avail >= count || DORVJ_CheckBuffer(this, count) != 0;
}
