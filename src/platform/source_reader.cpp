// Refilling and repositioning the reader's window over each kind of input.
#include "platform/source_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/io.h"
#include "xjpeg/os.h"

namespace xjpeg {
namespace {

// Some streams give the same answer at their end as on an error.
bool lies_inside(const IoRecord& io, int32_t offset) { return io.size <= 0 || offset < io.size; }

bool move_record(SourceReader& reader, uint64_t offset) {
  if (reader.failed || offset > INT32_MAX) return false;
  IoRecord& io = *reader.io;
  const auto target = static_cast<int32_t>(offset);
  if (io.position == target) return true;
  if (io.type == XJPEG_IO_STREAM) {
    if (io.position > target) TOVEKDORV_Seek_IO(&io, 0, XJPEG_SEEK_SET);
    reader.failed = io.position < target && !advance_stream(io, target - io.position) &&
                    lies_inside(io, target);
  } else {
    reader.failed = TOVEKDORV_Seek_IO(&io, target, XJPEG_SEEK_SET) < 0;
  }
  return io.position == target;
}

// Makes the unread bytes the start of the window and fills up behind them; false when none are
// added. At the end of the input a drained window keeps its bytes, so that a small stream without
// rewind can still be reread.
bool refill(SourceReader& reader) {
  IoRecord& io = *reader.io;
  if (reader.consumed == 0) reader.consumed = io.position;
  if (!move_record(reader, reader.consumed)) return false;

  if (reader.avail > 0 && !is_in_memory(io)) {
    std::memmove(reader.window, reader.window + reader.index, reader.avail);
    reader.index = 0;
  }
  uint8_t* fresh = reader.window + reader.avail;
  const int32_t count = TOVEKDORV_Read_IO2(&io, &fresh, SourceReader::kWindowBytes - reader.avail);
  if (count <= 0) {
    if (count < 0) reader.index = 0;  // a failed read may have written anything
    const bool error = count < 0 || (is_in_file(io) && !std::feof(io.file));
    reader.failed = error && lies_inside(io, io.position);
    return false;
  }
  reader.window = fresh - reader.avail;
  reader.index = 0;
  reader.avail += count;
  reader.consumed += count;
  return true;
}

// Gives up the window's contents and goes on at `offset`.
bool restart_at(SourceReader& reader, uint64_t offset) {
  if (!move_record(reader, offset)) return false;
  reader.consumed = static_cast<uint32_t>(offset);
  reader.index = 0;
  reader.avail = 0;
  // An empty window at offset 0 would pass for a new reader and follow the record.
  if (offset == 0) refill(reader);
  return true;
}

// A growing block that ends up as an input record's source.
class StreamCopy {
 public:
  StreamCopy() = default;
  StreamCopy(const StreamCopy&) = delete;
  StreamCopy& operator=(const StreamCopy&) = delete;
  ~StreamCopy() { TOVEKDORV_OsFree(bytes_); }

  // Starts with the reader's window, at its place behind zeros, and reads the stream to its end.
  bool fill(SourceReader& reader) {
    IoRecord& io = *reader.io;
    size_ = static_cast<int32_t>(reader.consumed);
    const int32_t limit = io.size > 0 ? std::max(io.size, size_) : INT32_MAX;
    if (!move_record(reader, size_) || !reserve(io.size > 0 ? limit : doubled())) return false;
    const uint32_t lost = reader.window_offset();
    std::memset(bytes_, 0, lost);
    std::memcpy(bytes_ + lost, reader.window, size_ - lost);

    while (size_ < limit) {
      if (size_ == capacity_ && !reserve(doubled())) return false;
      const int32_t count = TOVEKDORV_Read_IO(&io, bytes_ + size_, capacity_ - size_);
      if (count < 0) return false;
      if (count == 0) break;
      size_ += count;
    }
    return size_ > 0;
  }

  void replace_stream(IoRecord& io) {
    io.type = XJPEG_IO_OWNED_MEMORY;
    io.source = std::exchange(bytes_, nullptr);
    io.size = size_;
    io.read = nullptr;
    io.skip = nullptr;
  }

 private:
  int32_t doubled() const {
    return static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{2} * size_, SourceReader::kWindowBytes, INT32_MAX));
  }

  bool reserve(int32_t capacity) {
    void* grown = TOVEKDORV_OsRealloc(bytes_, capacity);
    if (!grown) return false;
    bytes_ = static_cast<uint8_t*>(grown);
    capacity_ = capacity;
    return true;
  }

  uint8_t* bytes_ = nullptr;
  int32_t size_ = 0;
  int32_t capacity_ = 0;
};

}  // namespace

OwnedReader::OwnedReader(OwnedReader&& other) noexcept
    : SourceReader(std::exchange<SourceReader>(other, {})),
      block_(std::exchange(other.block_, nullptr)) {}

OwnedReader& OwnedReader::operator=(OwnedReader other) noexcept {
  std::swap<SourceReader>(*this, other);
  std::swap(block_, other.block_);
  return *this;
}

OwnedReader::~OwnedReader() {
  if (block_) DORVJ_ReleaseStreamBuffer(io, block_);
}

OwnedReader::Opened OwnedReader::open(IoRecord& input, uint32_t start) {
  *this = {};
  io = &input;
  size = std::max(input.size, 0);
  if (is_in_file(input) && !input.file) return Opened::kCannotSeek;  // a handle not yet bound
  window = block_ = DORVJ_AllocateStreamBuffer(io);
  if (!window) return Opened::kNoMemory;
  const bool placed = TOVEKDORV_Seek_IO(io, 0, XJPEG_SEEK_SET) >= 0 && restart_at(*this, start);
  return placed ? Opened::kOk : Opened::kCannotSeek;
}

MemoryReader::MemoryReader(const uint8_t* bytes, int32_t count) : SourceReader{} {
  io = &record_;
  record_.type = XJPEG_IO_MEMORY;
  record_.source = window = const_cast<uint8_t*>(bytes);
  size = record_.size = std::max(count, 0);
}

bool load_stream_into_memory(SourceReader& reader) {
  IoRecord& io = *reader.io;
  if (io.type != XJPEG_IO_STREAM) return true;

  const uint32_t place = reader.offset();
  if (io.rewind && !reader.seek(0)) return false;
  StreamCopy copy;
  if (!copy.fill(reader)) return false;
  copy.replace_stream(io);
  reader.size = io.size;
  return restart_at(reader, place);
}

}  // namespace xjpeg

using namespace xjpeg;

bool SourceReader::read(std::span<uint8_t> out) {
  while (!out.empty()) {
    if (!ensure(1)) return false;
    const size_t count = std::min<size_t>(out.size(), avail);
    std::memcpy(out.data(), window + index, count);
    advance(static_cast<int32_t>(count));
    out = out.subspan(count);
  }
  return true;
}

bool SourceReader::seek(uint64_t target) {
  if (target < window_offset() || target > consumed) return restart_at(*this, target);
  advance(static_cast<int32_t>(static_cast<uint32_t>(target) - offset()));
  return true;
}

uint32_t DORVJ_CheckBuffer(SourceReader* reader, int32_t count) {
  enum : uint32_t { kUnavailable, kRefilled, kPresent };
  if (reader->avail >= count) return kPresent;
  if (!reader->window) return kUnavailable;
  if (reader->avail > 0 && count > SourceReader::kWindowBytes - reader->avail) return kUnavailable;
  // An error cuts a read short; only the next one tells whether it lasts.
  while (refill(*reader)) {
    if (reader->avail >= count) return kRefilled;
    if (count > SourceReader::kWindowBytes) break;
  }
  return kUnavailable;
}
