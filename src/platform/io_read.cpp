// Reading and seeking in each kind of input. A position always lies in 0 .. INT32_MAX.
#include <algorithm>
#include <cstring>

#include "platform/io.h"
#include "xjpeg/os.h"

static_assert(XJPEG_SEEK_SET == SEEK_SET && XJPEG_SEEK_CUR == SEEK_CUR &&
              XJPEG_SEEK_END == SEEK_END);

namespace xjpeg {
namespace {

constexpr int32_t kFailed = -1;

int32_t move_to(IoRecord& io, int64_t position) {
  if (position < 0 || position > INT32_MAX) return kFailed;
  return io.position = static_cast<int32_t>(position);
}

// Passes over up to `count` bytes of memory input and points `bytes` at them, if there are any.
int32_t view_memory(IoRecord& io, uint8_t*& bytes, int32_t count) {
  if (count < 0) return kFailed;
  if (io.position >= io.size) return 0;
  count = std::min(count, io.size - io.position);
  bytes = static_cast<uint8_t*>(io.source) + io.position;
  io.position += count;
  return count;
}

int32_t read_memory(IoRecord& io, uint8_t* destination, int32_t count) {
  uint8_t* bytes = nullptr;
  count = view_memory(io, bytes, count);
  if (count > 0) std::memcpy(destination, bytes, count);
  return count;
}

int32_t read_file(IoRecord& io, uint8_t* destination, int32_t count) {
  count = static_cast<int32_t>(TOVEKDORV_ReadFile(io.file, destination, count));
  io.position += count;
  return count;
}

// Asks until the count is met, so that no reader above has to tell a short read from the end.
int32_t read_stream(IoRecord& io, uint8_t* destination, int32_t count) {
  if (!io.read) return kFailed;
  int32_t total = 0;
  while (total < count) {
    const int32_t got = io.read(io.source, destination + total, count - total);
    if (got == 0) break;
    if (got < 0 || got > count - total) return total > 0 ? total : kFailed;
    total += got;
    io.position += got;
  }
  return total;
}

int64_t seek_target(const IoRecord& io, int32_t offset, int32_t whence) {
  switch (whence) {
    case XJPEG_SEEK_SET:
      return offset;
    case XJPEG_SEEK_CUR:
      return int64_t{io.position} + offset;
    case XJPEG_SEEK_END:
      return offset > 0 ? kFailed : int64_t{io.size} + offset;
    default:
      return io.position;
  }
}

// The file knows its position and its end better than the record does.
int32_t seek_file(IoRecord& io, int32_t offset, int32_t whence) {
  if (whence < XJPEG_SEEK_SET || whence > XJPEG_SEEK_END) return io.position;
  if (whence == XJPEG_SEEK_END && offset > 0) return kFailed;
  if (TOVEKDORV_OsFseek(io.file, offset, whence) != 0) return kFailed;
  return move_to(io, TOVEKDORV_OsFtell(io.file));
}

int32_t seek_stream_from_start(IoRecord& io, int32_t offset) {
  if (!io.rewind) return 0;
  if (offset < 0 || (offset > 0 && !io.skip)) return kFailed;
  io.rewind(io.source, nullptr, 0);
  io.position = 0;
  return advance_stream(io, offset) ? io.position : kFailed;
}

int32_t seek_stream(IoRecord& io, int32_t offset, int32_t whence) {
  if (whence == XJPEG_SEEK_SET) return seek_stream_from_start(io, offset);
  if (whence != XJPEG_SEEK_CUR && whence != XJPEG_SEEK_END) return io.position;
  const int64_t target = seek_target(io, offset, whence);
  if (!io.skip || target < 0 || target > INT32_MAX) return kFailed;
  const auto step = static_cast<int32_t>(target - io.position);
  if (step >= 0) return advance_stream(io, step) ? io.position : kFailed;
  // Few streams can go back. One that rewinds starts again and reads on; any other must say that
  // it moved back the whole way, or the record would name a byte that the next read does not give.
  if (io.rewind) return seek_stream_from_start(io, static_cast<int32_t>(target));
  if (io.skip(io.source, nullptr, step) != step) return kFailed;
  return io.position = static_cast<int32_t>(target);
}

}  // namespace

bool advance_stream(IoRecord& io, int32_t count) {
  const int32_t skipped = io.skip && count > 0 ? io.skip(io.source, nullptr, count) : 0;
  if (skipped < 0 || skipped > count) return false;
  io.position += skipped;
  uint8_t discarded[1024];
  for (int32_t left = count - skipped; left > 0;) {
    const int32_t got = read_stream(io, discarded, std::min<int32_t>(left, sizeof discarded));
    if (got <= 0) return got == 0;
    left -= got;
  }
  return true;
}

}  // namespace xjpeg

using namespace xjpeg;

int32_t TOVEKDORV_Read_IO(IoRecord* io, void* destination, int32_t count) {
  if (count < 0) return kFailed;
  count = std::min(count, INT32_MAX - io->position);
  auto* bytes = static_cast<uint8_t*>(destination);
  if (is_in_memory(*io)) return read_memory(*io, bytes, count);
  if (is_in_file(*io)) return read_file(*io, bytes, count);
  return io->type == XJPEG_IO_STREAM ? read_stream(*io, bytes, count) : kFailed;
}

int32_t TOVEKDORV_Read_IO2(IoRecord* io, uint8_t** cursor, int32_t count) {
  if (is_in_memory(*io)) return view_memory(*io, *cursor, count);
  return TOVEKDORV_Read_IO(io, *cursor, count);
}

int32_t TOVEKDORV_Seek_IO(IoRecord* io, int32_t offset, int32_t whence) {
  if (is_in_memory(*io)) {
    return move_to(*io, std::min<int64_t>(seek_target(*io, offset, whence), io->size));
  }
  if (is_in_file(*io)) return seek_file(*io, offset, whence);
  return io->type == XJPEG_IO_STREAM ? seek_stream(*io, offset, whence) : kFailed;
}
