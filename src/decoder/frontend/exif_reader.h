// The steps of reading Exif metadata, from a JPEG stream down to one directory.
#pragma once

#include <cstdint>
#include <optional>

#include "decoder/state/status.h"
#include "platform/source_reader.h"
#include "xjpeg/api.h"
#include "xjpeg/dec_info.h"
#include "xjpeg/exif.h"

namespace xjpeg {

// The orientation in the Exif block of the stream at whose SOI the reader stands, or 0 without one;
// nothing when memory or the input fails. Builds no ExifInfo. The reader moves: to the end of the
// input when there is no Exif block.
std::optional<uint32_t> read_exif_orientation(SourceReader& reader);

// Frees a record of TOVEKDORV_OsMalloc with its texts. Null is ignored.
void destroy_gps_info(GpsInfo* gps);

}  // namespace xjpeg

// Find the first Exif segment of the stream at whose SOI the reader stands, and read it into
// `exif`. Return 1 or 0; the two are alike.
XJPEG_API uint32_t DORVJ_GetExifInfo(SourceReader* reader, ExifInfo* exif);
XJPEG_API uint32_t DORVJ_GetTiffInfo(SourceReader* reader, ExifInfo* exif);

// Reads a TIFF block of `length` bytes that lies at input offset `block_start`. Returns 1 when its
// header is valid; damage further on only leaves fields empty.
XJPEG_API uint32_t DORVJ_ReadExifInfo(const uint8_t* block, uint32_t block_start, uint32_t length,
                                      ExifInfo* exif);

// Each reads the directory at offset `ifd` of a block of `length` bytes, and returns the link to
// the next one: 0 when there is none, the directory does not fit or memory runs out. IFD0 leads to
// the other two, and is given up when one of them has a link, as neither should.
XJPEG_API uint32_t DORVJ_Read0thIFDInfo(const uint8_t* block, uint32_t ifd, uint32_t length,
                                        uint32_t little_endian, ExifInfo* exif);
XJPEG_API uint32_t DORVJ_ReadExifIFDInfo(const uint8_t* block, uint32_t ifd, uint32_t length,
                                         uint32_t little_endian, ExifInfo* exif);
XJPEG_API uint32_t DORVJ_ReadGpsIFDInfo(const uint8_t* block, uint32_t ifd, uint32_t length,
                                        uint32_t little_endian, GpsInfo* gps);

// The size in the SOF0 or SOF2 header of a JPEG in memory. kOk when the walk reaches SOS.
XJPEG_API xjpeg::DecodeStatus DORVJ_GetJPEGResolution(const uint8_t* jpeg, int32_t length,
                                                      uint32_t* width, uint32_t* height);

// Uncompressed thumbnails are not decoded: does nothing and returns 1.
XJPEG_API uint32_t DORVJ_DecodeUncompressThumbnail(void);

// For a TIFF file of `length` bytes whose beginning the reader's window holds: look through IFD0
// and its sub-directories for an embedded JPEG stream, and store its place in info->stream_offset.
// Returns 1 when the file's header is valid.
XJPEG_API uint32_t DORVJ_ReadTiffInfo(DecInfo* info, SourceReader* reader, uint32_t unused_a,
                                      uint32_t length, uint32_t unused_b);

// The same for one directory, which must begin inside the window, `ifd` bytes from its start.
// Returns the link to the next directory, or 0.
XJPEG_API uint32_t DORVJ_ReadTiffIFDInfo(DecInfo* info, SourceReader* reader, uint32_t ifd,
                                         uint32_t length, uint32_t little_endian, uint32_t unused);
