// Whole application segments as contiguous bytes, for the parsers of what they embed.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "decoder/frontend/markers.h"
#include "platform/memory.h"
#include "syntax/tiff.h"

namespace xjpeg {

using ByteSpan = std::span<const uint8_t>;

inline bool starts_with(ByteSpan bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() && !std::memcmp(bytes.data(), prefix.data(), prefix.size());
}

// Whether the payload, at whose start the reader stands, is Exif. Nothing is consumed.
bool is_exif_segment(SourceReader& reader, const Segment& segment);

// A real segment has image data behind it. True as well when the input's size is unknown.
inline bool ends_before_input(const SourceReader& reader, const Segment& segment) {
  return reader.size == 0 || segment.end() < reader.size;
}

// A view of memory input, or a copy from a file or stream.
class SegmentPayload {
 public:
  // Reads from the start of the payload to its end. False unless all of it was there.
  [[nodiscard]] bool load(SourceReader& reader, const Segment& segment);

  ByteSpan bytes() const { return bytes_; }

 private:
  Buffer<uint8_t> copy_;
  ByteSpan bytes_;
};

}  // namespace xjpeg
