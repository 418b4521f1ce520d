// Finding and changing parts of a JPEG file.
#pragma once

#include <cstddef>
#include <vector>

#include "support/bytes.h"

namespace xjpeg::testing {

// The offset of each 0xFF that is followed by `code`.
std::vector<size_t> find_markers(const Bytes& jpeg, uint8_t code);

// The offset just behind the segment whose marker is at `offset`.
size_t segment_end(const Bytes& jpeg, size_t offset);

Bytes without_segments(Bytes jpeg, uint8_t code);
Bytes truncated(Bytes jpeg, size_t size);

}  // namespace xjpeg::testing
