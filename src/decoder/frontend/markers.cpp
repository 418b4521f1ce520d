// Finding markers and reading their length fields.
#include "decoder/frontend/markers.h"

#include "kernels/decode/escape_search.h"

namespace xjpeg {
namespace {

// Entropy-coded data holds a prefix only once in some 200 bytes, which a search of the C library
// makes short work of.
bool read_past_prefix(SourceReader& reader) {
  static_assert(marker::kPrefix == kEscape);
  while (reader.ensure(1)) {
    const auto bytes = reader.unread();
    const uint8_t* const end = bytes.data() + bytes.size();
    if (const uint8_t* prefix = next_escape_within(bytes.data(), end); prefix != end) {
      reader.advance(static_cast<int32_t>(prefix - bytes.data()) + 1);
      return true;
    }
    reader.advance(reader.avail);
  }
  return false;
}

}  // namespace

std::optional<uint8_t> next_marker(SourceReader& reader) {
  if (!read_past_prefix(reader)) return std::nullopt;
  while (reader.ensure(1)) {
    if (const uint8_t code = reader.take_u8(); code != marker::kPrefix) return code;
  }
  return std::nullopt;
}

bool stands_at_soi(SourceReader& reader) {
  return reader.ensure(2) && reader.unread()[0] == marker::kPrefix &&
         reader.unread()[1] == marker::kSoi;
}

bool find_soi(SourceReader& reader) {
  while (const auto code = next_marker(reader)) {
    if (code == marker::kSoi) return true;
  }
  return false;
}

std::optional<uint32_t> read_payload_size(SourceReader& reader) {
  constexpr uint32_t kFieldBytes = 2;  // the length counts its own field
  if (!reader.ensure(kFieldBytes)) return std::nullopt;
  const uint32_t length = reader.take_u16();
  if (length < kFieldBytes) return std::nullopt;
  return length - kFieldBytes;
}

}  // namespace xjpeg
