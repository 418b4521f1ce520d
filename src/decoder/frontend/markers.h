// The steps that every walk over a JPEG stream shares.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/source_reader.h"
#include "syntax/jpeg.h"

namespace xjpeg {

namespace marker {

// A frame header of a kind that the library decodes.
constexpr bool is_frame(uint8_t code) { return code >= kSof0 && code <= kSof2; }
constexpr bool is_app(uint8_t code) { return code >= kApp0 && code <= kApp15; }

// The markers whose length field a walk trusts. After any other code it searches on.
constexpr bool has_length(uint8_t code) {
  return is_frame(code) || is_app(code) || code == kDht || code == kCom ||
         (code >= kSos && code <= kDri);
}

}  // namespace marker

// Limits on a frame header: its sides, and the pixels of a frame that the library decodes. Without
// the second a small file could declare a frame that costs minutes to walk.
inline constexpr uint32_t kMaxImageSide = 50000;
inline constexpr uint64_t kMaxImagePixels = 225'000'000;

// Whether a decode takes on a frame of this size. A side of 0 is no concern here.
constexpr bool is_within_frame_limits(uint32_t width, uint32_t height) {
  return width <= kMaxImageSide && height <= kMaxImageSide &&
         uint64_t{width} * height <= kMaxImagePixels;
}

// Reads past the next marker and returns its code; nothing at the end of the input. Passes over
// other bytes and fill bytes. A stuffed 0xFF 0x00 comes back as code 0.
std::optional<uint8_t> next_marker(SourceReader& reader);

// Whether the next two bytes are an SOI marker; they stay unread.
[[nodiscard]] bool stands_at_soi(SourceReader& reader);

// Reads past the next SOI marker.
[[nodiscard]] bool find_soi(SourceReader& reader);

// Reads a length field and returns the size of the payload behind it; nothing when it is below 2.
std::optional<uint32_t> read_payload_size(SourceReader& reader);

// A marker and the extent of its payload.
struct Segment {
  uint8_t code;
  uint32_t start;  // input offset
  uint32_t size;

  uint64_t end() const { return uint64_t{start} + size; }
};

enum class Walk { kGoOn, kDone, kFailed };

constexpr Walk go_on_if(bool ok) { return ok ? Walk::kGoOn : Walk::kFailed; }

// Calls `Walk visit(const Segment&)` for each segment, with the reader at the start of its payload,
// and goes on behind the segment wherever `visit` has left the reader. Returns true when `visit`
// answers kDone or the marker `last` is met, whose length is not read.
template <class Visitor>
bool walk_segments(SourceReader& reader, std::optional<uint8_t> last, Visitor visit) {
  while (const auto code = next_marker(reader)) {
    if (code == last) return true;
    if (!marker::has_length(*code)) continue;
    const auto size = read_payload_size(reader);
    if (!size) return false;
    const Segment segment{*code, reader.offset(), *size};
    if (const Walk step = visit(segment); step != Walk::kGoOn) return step == Walk::kDone;
    if (!reader.seek(segment.end())) return false;
  }
  return false;
}

}  // namespace xjpeg
