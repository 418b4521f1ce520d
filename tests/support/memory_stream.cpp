/*
 * Serves bytes from memory through callbacks that share one position, which reads and skips
 * advance within the data and a rewind sets back to zero.
 */
#include "support/memory_stream.h"

#include <algorithm>
#include <utility>

namespace xjpeg::testing {

MemoryStream::MemoryStream(Bytes bytes, const StreamOptions& options)
    : bytes_(std::move(bytes)), options_(options) {}

int32_t MemoryStream::read(void* user, void* buffer, int32_t count) {
  auto& stream = *static_cast<MemoryStream*>(user);
  // In a longer stream with fail_at 10, a read of 5 at position 8 gives 2 bytes, and the next
  // gives -1.
  if (stream.position_ >= stream.options_.fail_at) return -1;
  const int32_t end = std::min(stream.size(), stream.options_.fail_at);
  count = std::min({count, stream.options_.max_read, end - stream.position_});
  std::copy_n(stream.bytes_.data() + stream.position_, count, static_cast<uint8_t*>(buffer));
  stream.position_ += count;
  return count;
}

// Like most streams, it cannot skip backwards.
int32_t MemoryStream::skip(void* user, void* /*unused*/, int32_t count) {
  auto& stream = *static_cast<MemoryStream*>(user);
  // A negative count moves nothing. A skip may pass fail_at, after which reads fail.
  count =
      std::clamp(count, 0, std::min(stream.options_.max_skip, stream.size() - stream.position_));
  stream.position_ += count;
  return count;
}

int32_t MemoryStream::rewind(void* user, void* /*unused*/, int32_t /*zero*/) {
  return static_cast<MemoryStream*>(user)->position_ = 0;
}

}  // namespace xjpeg::testing
