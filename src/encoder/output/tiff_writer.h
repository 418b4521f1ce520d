// Writers of little-endian TIFF values and directory entries (TIFF 6.0 section 2).
// None of them checks for room.
#pragma once

#include <cstdint>

#include "xjpeg/api.h"

namespace xjpeg::enc {

XJPEG_API void __zem_WriteSHORT_LE(uint8_t* out, uint16_t value);
XJPEG_API void __zem_WriteLONG_LE(uint8_t* out, uint32_t value);
XJPEG_API void __zem_WriteRATIONAL(uint8_t* out, uint32_t numerator, uint32_t denominator);
XJPEG_API void __zem_WriteASCII(uint8_t* out, const char* text, uint32_t count);
XJPEG_API void __zem_WriteUNDEFINED(uint8_t* out, const uint8_t* bytes, uint32_t count);

// The bytes of a text with its terminator; null counts as empty. The second also copies them.
XJPEG_API uint32_t __zem_GetStringSize(const char* text);
XJPEG_API uint32_t __zem_WriteASCII_String(uint8_t* out, const char* text);

// Each of these fills the entry at `entry` and returns the place of the next one. A value of more
// than four bytes goes to `base + *data_offset`, and the offset moves past it.
XJPEG_API uint8_t* __zem_WriteSHORTTag(uint8_t* base, uint8_t* entry, uint16_t tag, uint16_t value);
XJPEG_API uint8_t* __zem_WriteLONGTag(uint8_t* base, uint8_t* entry, uint16_t tag, uint32_t value);
XJPEG_API uint8_t* __zem_WriteRATIONALTag(uint8_t* base, uint8_t* entry, uint32_t* data_offset,
                                          uint16_t tag, uint32_t numerator, uint32_t denominator);
// `count` rationals, each a numerator and a denominator in `values`.
XJPEG_API uint8_t* __zem_WriteGPSInfoTag(uint8_t* base, uint8_t* entry, uint32_t* data_offset,
                                         uint16_t tag, const uint32_t* values, uint32_t count);
// A text takes its room in the data area even when it fits the entry. Null gives a count of 0.
XJPEG_API uint8_t* __zem_WriteASCIITag(uint8_t* base, uint8_t* entry, uint32_t* data_offset,
                                       uint16_t tag, const char* text);
XJPEG_API uint8_t* __zem_WriteBYTESTag(uint8_t* base, uint8_t* entry, uint32_t* data_offset,
                                       uint16_t tag, const uint8_t* bytes, uint32_t count);
// Unlike the others, returns `entry` itself: its callers step past the entry.
XJPEG_API uint8_t* __zem_WriteUNDEFINEDTag(uint8_t* base, uint8_t* entry, uint32_t* data_offset,
                                           uint16_t tag, const uint8_t* bytes, uint32_t count);

}  // namespace xjpeg::enc
