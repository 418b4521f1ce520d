// Conveniences over the input layer.
#pragma once

#include <memory>

#include "xjpeg/io.h"

namespace xjpeg {

struct CloseIo {
  void operator()(IoRecord* io) const { TOVEKDORV_Close_IO(io); }
};

using OwnedIo = std::unique_ptr<IoRecord, CloseIo>;

// Whether all of the input lies at `source`.
inline bool is_in_memory(const IoRecord& io) {
  return io.type == XJPEG_IO_MEMORY || io.type == XJPEG_IO_OWNED_MEMORY;
}

// Whether the input is read from `file`.
inline bool is_in_file(const IoRecord& io) {
  return io.type == XJPEG_IO_PATH || io.type == XJPEG_IO_FILE;
}

// Moves a stream `count` bytes on: as far as its skip callback takes it, if it has one, and on by
// reading. False when a callback fails or lies; a stream that ends sooner stops at its end.
bool advance_stream(IoRecord& io, int32_t count);

// Fills `path_copy` from the path at `source`. False when memory runs out.
bool copy_path(IoRecord& io);

}  // namespace xjpeg
