// A caller's stream over bytes in memory, as awkward as a test wants it.
#pragma once

#include <climits>

#include "support/bytes.h"
#include "xjpeg/io.h"

namespace xjpeg::testing {

struct StreamOptions {
  int32_t max_read = INT32_MAX;  // the most bytes that one read delivers
  int32_t max_skip = INT32_MAX;  // the most bytes that one skip moves
  bool can_rewind = true;
  int32_t fail_at = INT32_MAX;  // reads deliver the bytes before this offset, and then return -1
};

// The user value of the callbacks is the stream's address.
class MemoryStream {
 public:
  explicit MemoryStream(Bytes bytes, const StreamOptions& options = {});
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;

  static int32_t read(void* user, void* buffer, int32_t count);
  static int32_t skip(void* user, void* unused, int32_t count);
  IoRewindFn rewind_callback() const { return options_.can_rewind ? rewind : nullptr; }

  int32_t size() const { return static_cast<int32_t>(bytes_.size()); }
  int32_t position() const { return position_; }

  // A record over the stream, for the caller to close.
  IoRecord* open() { return TOVEKDORV_Open_Stream(this, read, skip, rewind_callback(), size()); }

 private:
  static int32_t rewind(void* user, void* unused, int32_t zero);

  Bytes bytes_;
  StreamOptions options_;
  int32_t position_ = 0;
};

}  // namespace xjpeg::testing
