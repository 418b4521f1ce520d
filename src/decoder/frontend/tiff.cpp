// Decoding TIFF headers and directory entries.
#include "decoder/frontend/tiff.h"

#include <iterator>

namespace xjpeg::tiff {

uint32_t type_size(uint16_t type) {
  // BYTE, ASCII, SHORT, LONG, RATIONAL, SBYTE, UNDEFINED, SSHORT, SLONG, SRATIONAL, FLOAT, DOUBLE
  static constexpr uint8_t kSizes[] = {1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
  return type >= 1 && type <= std::size(kSizes) ? kSizes[type - 1] : 0;
}

std::optional<Block> Block::open(ByteSpan bytes) {
  const Block block{bytes, starts_with(bytes, "II")};
  if (!block.holds(0, kHeaderBytes)) return std::nullopt;
  if (!block.little_endian && !starts_with(bytes, "MM")) return std::nullopt;
  if (block.u16(2) != kMagic) return std::nullopt;
  return block;
}

uint32_t Entry::first_value() const {
  const uint32_t at = offset + kValueFieldOffset;
  switch (type_size(type())) {
    case 1:
      return block.bytes[at];
    case 2:
      return block.u16(at);
    default:
      return block.u32(at);
  }
}

std::optional<ExifField> Entry::field() const {
  ExifField result;
  if (!DORVJ_ReadExifField(block.bytes.data(), offset, block.size(), block.little_endian,
                           &result)) {
    return std::nullopt;
  }
  return result;
}

}  // namespace xjpeg::tiff

using namespace xjpeg::tiff;

int32_t DORVJ_ReadExifField(const uint8_t* bytes, uint32_t offset, uint32_t length,
                            uint32_t little_endian, ExifField* field) {
  constexpr uint32_t kValueFieldBytes = 4;
  const Block block{{bytes, length}, little_endian != 0};
  if (!block.holds(offset, kEntryBytes)) return 0;
  const Entry entry{block, offset};
  const uint32_t unit = type_size(entry.type());
  const uint64_t size = uint64_t{unit} * entry.count();
  *field = {entry.tag(), entry.type(), entry.count(), static_cast<uint32_t>(size), 0};
  if (unit == 0 || (unit == 2 && field->count == 2)) return 0;

  if (unit == 1 && size <= kValueFieldBytes) {
    field->value = offset + kValueFieldOffset;
    return 1;
  }
  if (field->count == 1 && size <= kValueFieldBytes) {
    field->value = entry.first_value();
    return 1;
  }
  field->value = block.u32(offset + kValueFieldOffset);
  return block.holds(field->value, size);
}
