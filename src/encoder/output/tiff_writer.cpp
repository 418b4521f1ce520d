// TIFF values and directory entries.
#include "encoder/output/tiff_writer.h"

#include <algorithm>
#include <cstring>

#include "syntax/tiff.h"

namespace xjpeg::enc {

using namespace tiff;

namespace {

// Fills directory entries one after another while longer values collect in a separate data area.
// The caller holds both cursors: the entry pointer, which the tag writers other than the UNDEFINED
// one return advanced, and *data_offset, which they move. That offset is stored in the entry and
// also added to base, so base must be the byte from which a reader counts offsets.
constexpr uint32_t kValueFieldBytes = 4;
constexpr uint32_t kRationalBytes = 8;

// The value goes out as four bytes, low byte first, so a SHORT lands in the first two and the rest
// become zero: 0x0112 gives 12 01 00 00.
uint8_t* write_entry(uint8_t* entry, uint16_t tag, Type type, uint32_t count, uint32_t value) {
  __zem_WriteSHORT_LE(entry, tag);
  __zem_WriteSHORT_LE(entry + 2, type);
  __zem_WriteLONG_LE(entry + 4, count);
  __zem_WriteLONG_LE(entry + kValueFieldOffset, value);
  return entry + kEntryBytes;
}

uint8_t* write_byte_entry(uint8_t* base, uint8_t* entry, uint32_t* data_offset, uint16_t tag,
                          Type type, const uint8_t* bytes, uint32_t count) {
  if (!bytes) count = 0;
  const bool fits = count <= kValueFieldBytes;
  uint8_t* next = write_entry(entry, tag, type, count, fits ? 0 : *data_offset);
  // Must follow write_entry, which zeroes the value field and would wipe bytes put there earlier.
  // Three bytes leave the fourth zero; five go to the data area and move the offset by five.
  __zem_WriteUNDEFINED(fits ? entry + kValueFieldOffset : base + *data_offset, bytes, count);
  if (!fits) *data_offset += count;
  return next;
}

}  // namespace

void __zem_WriteSHORT_LE(uint8_t* out, uint16_t value) {
  out[0] = value & 0xFF;
  out[1] = value >> 8;
}

void __zem_WriteLONG_LE(uint8_t* out, uint32_t value) {
  __zem_WriteSHORT_LE(out, value & 0xFFFF);
  __zem_WriteSHORT_LE(out + 2, value >> 16);
}

void __zem_WriteRATIONAL(uint8_t* out, uint32_t numerator, uint32_t denominator) {
  __zem_WriteLONG_LE(out, numerator);
  __zem_WriteLONG_LE(out + 4, denominator);
}

// Adds no terminator of its own, so count has to include it.
void __zem_WriteASCII(uint8_t* out, const char* text, uint32_t count) {
  std::copy_n(text, count, out);
}

void __zem_WriteUNDEFINED(uint8_t* out, const uint8_t* bytes, uint32_t count) {
  std::copy_n(bytes, count, out);
}

uint32_t __zem_GetStringSize(const char* text) { return text ? std::strlen(text) + 1 : 1; }

uint32_t __zem_WriteASCII_String(uint8_t* out, const char* text) {
  const uint32_t size = __zem_GetStringSize(text);
  __zem_WriteASCII(out, text ? text : "", size);
  return size;
}

uint8_t* __zem_WriteSHORTTag(uint8_t* /*base*/, uint8_t* entry, uint16_t tag, uint16_t value) {
  return write_entry(entry, tag, kShort, 1, value);
}

uint8_t* __zem_WriteLONGTag(uint8_t* /*base*/, uint8_t* entry, uint16_t tag, uint32_t value) {
  return write_entry(entry, tag, kLong, 1, value);
}

uint8_t* __zem_WriteRATIONALTag(uint8_t* base, uint8_t* entry, uint32_t* data_offset, uint16_t tag,
                                uint32_t numerator, uint32_t denominator) {
  const uint32_t values[] = {numerator, denominator};
  return __zem_WriteGPSInfoTag(base, entry, data_offset, tag, values, 1);
}

uint8_t* __zem_WriteGPSInfoTag(uint8_t* base, uint8_t* entry, uint32_t* data_offset, uint16_t tag,
                               const uint32_t* values, uint32_t count) {
  // A rational takes eight bytes and never fits the entry. The offset is stored before the loop
  // moves it: three values from offset 100 land at 100, 108 and 116, and leave it at 124.
  uint8_t* next = write_entry(entry, tag, kRational, count, *data_offset);
  for (size_t i = 0; i < count; ++i, *data_offset += kRationalBytes) {
    __zem_WriteRATIONAL(base + *data_offset, values[2 * i], values[2 * i + 1]);
  }
  return next;
}

uint8_t* __zem_WriteASCIITag(uint8_t* base, uint8_t* entry, uint32_t* data_offset, uint16_t tag,
                             const char* text) {
  if (!text) return write_entry(entry, tag, kAscii, 0, 0);
  const uint32_t size = __zem_WriteASCII_String(base + *data_offset, text);
  const bool fits = size <= kValueFieldBytes;
  uint8_t* next = write_entry(entry, tag, kAscii, size, fits ? 0 : *data_offset);
  // A short text is stored twice: "N" has size 2, goes to the data area and again into the value
  // field, and the offset still moves by 2.
  if (fits) __zem_WriteASCII(entry + kValueFieldOffset, text, size);
  *data_offset += size;
  return next;
}

uint8_t* __zem_WriteBYTESTag(uint8_t* base, uint8_t* entry, uint32_t* data_offset, uint16_t tag,
                             const uint8_t* bytes, uint32_t count) {
  return write_byte_entry(base, entry, data_offset, tag, kByte, bytes, count);
}

uint8_t* __zem_WriteUNDEFINEDTag(uint8_t* base, uint8_t* entry, uint32_t* data_offset, uint16_t tag,
                                 const uint8_t* bytes, uint32_t count) {
  write_byte_entry(base, entry, data_offset, tag, kUndefined, bytes, count);
  return entry;
}

}  // namespace xjpeg::enc
