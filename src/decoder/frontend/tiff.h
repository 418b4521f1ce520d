// The structure of a TIFF block (TIFF 6.0, section 2): byte order, directories and their entries.
#pragma once

#include <cstdint>
#include <optional>

#include "decoder/frontend/segment_payload.h"
#include "syntax/tiff.h"
#include "xjpeg/api.h"

// One directory entry.
struct ExifField {
  uint16_t tag;
  uint16_t type;
  uint32_t count;
  uint32_t size;   // of the data, in bytes
  uint32_t value;  // a single 16- or 32-bit number itself; for all else the offset of the data
};

// Reads the entry at offset `entry` of a block of `length` bytes. Returns 1 when it is of a known
// type and its data lie inside the block, else 0. A pair of 16-bit numbers is not supported.
XJPEG_API int32_t DORVJ_ReadExifField(const uint8_t* block, uint32_t entry, uint32_t length,
                                      uint32_t little_endian, ExifField* field);

namespace xjpeg::tiff {

// Bytes per value; 0 for an unknown type.
uint32_t type_size(uint16_t type);

// Bytes in a known order. The accessors trust their offsets: test them with holds() first.
struct Block {
  ByteSpan bytes;
  bool little_endian;

  // The block that `bytes` are, if they begin with a TIFF header.
  static std::optional<Block> open(ByteSpan bytes);

  uint32_t size() const { return static_cast<uint32_t>(bytes.size()); }
  bool holds(uint64_t offset, uint64_t count) const { return offset + count <= bytes.size(); }

  uint16_t u16(uint32_t at) const {
    return static_cast<uint16_t>(little_endian ? bytes[at] | bytes[at + 1] << 8
                                               : bytes[at] << 8 | bytes[at + 1]);
  }
  uint32_t u32(uint32_t at) const {
    const uint32_t first = u16(at);
    const uint32_t second = u16(at + 2);
    return little_endian ? first | second << 16 : first << 16 | second;
  }

  uint32_t first_ifd() const { return u32(4); }
};

// A directory entry as it is stored, of whatever type and count.
struct Entry {
  const Block& block;
  uint32_t offset;

  uint16_t tag() const { return block.u16(offset); }
  uint16_t type() const { return block.u16(offset + 2); }
  uint32_t count() const { return block.u32(offset + 4); }

  // The value field as one number of the entry's type, or as 32 bits for wider and unknown types.
  uint32_t first_value() const;

  // The entry, if DORVJ_ReadExifField accepts it.
  std::optional<ExifField> field() const;
};

// Calls `bool visit(const Entry&)` for each entry of the directory at `ifd` until it answers false.
// Returns the link to the next directory, which is 0 when there is none or the visit was cut short,
// and nothing when the entries do not fit the block.
template <class Visitor>
std::optional<uint32_t> walk_ifd(const Block& block, uint32_t ifd, Visitor visit) {
  if (!block.holds(ifd, kCountBytes)) return std::nullopt;
  const uint32_t first = ifd + kCountBytes;
  const uint32_t entry_bytes = block.u16(ifd) * kEntryBytes;
  if (!block.holds(first, entry_bytes)) return std::nullopt;

  const uint32_t end = first + entry_bytes;
  for (uint32_t at = first; at < end; at += kEntryBytes) {
    if (!visit(Entry{block, at})) return 0;
  }
  return block.holds(end, kLinkBytes) ? block.u32(end) : 0;
}

}  // namespace xjpeg::tiff
