// The stream that a pass decodes: the record's input, or a copy of its embedded thumbnail.
#pragma once

#include <cstdint>

#include "platform/io.h"
#include "platform/memory.h"
#include "platform/source_reader.h"

namespace xjpeg {

struct DecodeInput {
  Buffer<uint8_t> bytes;  // of a thumbnail
  OwnedIo own_io;         // null when the reader uses the record's input
  OwnedReader reader;
};

}  // namespace xjpeg
