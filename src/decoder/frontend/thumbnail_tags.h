// What the entries of IFD1 say about a thumbnail, for the locator and the Exif reader alike.
#pragma once

#include <algorithm>
#include <cstdint>

#include "syntax/exif_tags.h"
#include "xjpeg/exif.h"

namespace xjpeg {

// `block_start` is the input offset of the TIFF block, from which the block's offsets count.
inline void apply_thumbnail_tag(ThumbnailInfo& thumbnail, uint16_t tag, uint32_t value,
                                uint32_t block_start) {
  switch (tag) {
    case tiff::kImageWidth:
      thumbnail.width = value;
      break;
    case tiff::kImageLength:
      thumbnail.height = value;
      break;
    case tiff::kCompression:
      thumbnail.compression = value;
      break;
    case tiff::kPhotometric:
      thumbnail.photometric = value;
      break;
    case tiff::kPlanarConfiguration:
      thumbnail.planar = value;
      break;
    case tiff::kTag4173:
      thumbnail.tag_4173 = value;
      break;
    case tiff::kStripOffsets:
    case tiff::kJpegOffset:
      thumbnail.offset = block_start + std::min(value, UINT32_MAX - block_start);
      break;
    case tiff::kStripByteCounts:
    case tiff::kJpegLength:
      thumbnail.length = value;
      thumbnail.compression =
          tag == tiff::kJpegLength ? XJPEG_THUMBNAIL_JPEG : XJPEG_THUMBNAIL_STRIPS;
      break;
  }
}

// Whether the thumbnail has bytes, and at a place that an input position can name.
inline bool has_extent(const ThumbnailInfo& thumbnail) {
  return thumbnail.length != 0 && uint64_t{thumbnail.offset} + thumbnail.length <= INT32_MAX;
}

}  // namespace xjpeg
