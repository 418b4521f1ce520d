// Builds the TIFF block of an Exif segment from an ExifInfo.
#pragma once

#include <cstdint>
#include <span>

#include "syntax/tiff.h"
#include "xjpeg/exif.h"

namespace xjpeg::enc {

// What a segment has left for the block and the thumbnail after its length field and identifier.
inline constexpr uint32_t kMaxExifBytes = UINT16_MAX - 2 - kExifIdentifier.size();

// The room that __zem_CreateExif needs.
uint64_t tiff_block_bound(const ExifInfo& exif);

// Writes IFD0, the Exif IFD, the GPS IFD and IFD1, and returns their length. IFD1 is written only
// for a thumbnail whose bytes are at hand and fit the segment; they are to follow the block.
XJPEG_API uint32_t __zem_CreateExif(uint8_t* out, const ExifInfo* exif);

// The bytes that must follow a block which __zem_CreateExif made from `exif`.
std::span<const uint8_t> announced_thumbnail(const uint8_t* block, const ExifInfo& exif);

}  // namespace xjpeg::enc
