// The three sinks.
#include "encoder/output/destination.h"

#include <algorithm>
#include <cstring>

#include "xjpeg/os.h"

namespace xjpeg::enc {
namespace {

// Callers receive the length as a signed 32-bit number.
constexpr uint32_t kMaxCapacity = INT32_MAX;

}  // namespace

// A null block gets capacity 0 whatever `block_size` says, so the first request for room
// allocates.
EncDest EncDest::memory(uint8_t* block, uint32_t block_size) {
  EncDest dest;
  dest.buffer = dest.writer.next = block;
  dest.capacity = block ? std::min(block_size, kMaxCapacity) : 0;
  return dest;
}

EncDest EncDest::staged(EncSinkType sink_type, FILE* open_file, std::span<uint8_t> staging) {
  EncDest dest = memory(staging.data(), staging.size());
  dest.type = sink_type;
  dest.file = open_file;
  return dest;
}

// After a failure nothing is allocated again, and `flush` reports the failure.
bool EncDest::make_room(size_t bytes) {
  if (type == XJPEG_SINK_MEMORY && !failed) grow(bytes);
  return flush();
}

void EncDest::append(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return;
  // If a staging buffer of 4096 bytes holds 4000 and 200 more arrive, the 4000 are handed on first
  // and the 200 then start the buffer. A piece larger than the whole buffer goes straight out,
  // still in order because the buffer was emptied before it.
  if (capacity - offset() < bytes.size() && !make_room(bytes.size())) return;
  if (capacity < bytes.size()) return hand_on(bytes);
  std::memcpy(writer.next, bytes.data(), bytes.size());
  writer.next += bytes.size();
}

bool EncDest::flush() {
  if (type != XJPEG_SINK_MEMORY && offset() > 0) {
    hand_on(contents());
    writer.next = buffer;
  }
  return !failed;
}

// A staging buffer belongs to the caller and is not freed. Null pointers and zero capacity make
// later appends return without writing.
void EncDest::fail() {
  if (type == XJPEG_SINK_MEMORY) TOVEKDORV_OsFree(buffer);
  buffer = writer.next = nullptr;
  capacity = 0;
  failed = true;
}

// Doubling keeps the cost of all copies linear in the length.
void EncDest::grow(size_t bytes) {
  // Taken before the block can move, since `offset` depends on the old address.
  const uint32_t used = offset();
  const uint32_t headroom = kMaxCapacity - capacity;
  if (bytes > headroom) return fail();
  // From capacity 4096 a request for 10 bytes adds 4096. The cap at `headroom` cannot cut below
  // `bytes`, which was checked just above.
  const uint32_t extra =
      std::min<size_t>(std::max<size_t>({bytes, capacity, kStagingBytes}), headroom);
  buffer = buffer ? zem_jpeg_enc_realloc(buffer, capacity, extra)
                  : static_cast<uint8_t*>(TOVEKDORV_OsMalloc(extra));
  if (!buffer) return fail();
  capacity += extra;
  writer.next = buffer + used;
}

void EncDest::hand_on(std::span<const uint8_t> bytes) {
  handed_on += bytes.size();
  // The callback reports no result, so failures are detected for files alone.
  if (type == XJPEG_SINK_STREAM && write) return write(user, bytes.data(), bytes.size());
  if (TOVEKDORV_OsFwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) fail();
}

uint8_t* zem_jpeg_enc_realloc(uint8_t* buffer, uint32_t old_size, uint32_t extra) {
  if (!buffer || extra == 0) return buffer;
  // A sum that would wrap 32 bits is handled like exhausted memory.
  void* grown =
      extra <= UINT32_MAX - old_size ? TOVEKDORV_OsRealloc(buffer, old_size + extra) : nullptr;
  if (!grown) TOVEKDORV_OsFree(buffer);
  return static_cast<uint8_t*>(grown);
}

}  // namespace xjpeg::enc
