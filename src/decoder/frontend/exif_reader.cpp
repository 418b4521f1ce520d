// Finding the Exif block in a stream or buffer, and the life of the record made from it.
#include "decoder/frontend/exif_reader.h"

#include "decoder/frontend/header_summary.h"
#include "decoder/frontend/segment_payload.h"
#include "decoder/frontend/tiff.h"
#include "syntax/exif_tags.h"

// Fixes both layouts where pointers take four bytes, so a new or widened field stops the build
// there. With wider pointers the first operand is true and the sizes are free.
static_assert(sizeof(void*) != 4 || sizeof(GpsInfo) == 116);
static_assert(sizeof(void*) != 4 || sizeof(ExifInfo) == 236);

namespace xjpeg {
namespace {

// The TIFF block of a stream's first Exif segment.
class ExifBlock {
 public:
  // The search does not end at the first scan, but runs through its data to the end of the input.
  bool find(SourceReader& reader) {
    return stands_at_soi(reader) &&
           walk_segments(reader, std::nullopt, [&](const Segment& segment) {
             if (segment.code != marker::kApp1) return Walk::kGoOn;
             return examine(reader, segment);
           });
  }

  // Call this only after find() has succeeded: without a loaded payload there is no identifier to
  // cut off.
  ByteSpan bytes() const { return payload_.bytes().subspan(kExifIdentifier.size()); }
  uint32_t start() const { return start_; }
  // Whether there is a block, even one that could not be loaded.
  bool exists() const { return start_ != 0; }

 private:
  Walk examine(SourceReader& reader, const Segment& app1) {
    // A segment too short for the identifier, or one that runs past the input, ends the search as
    // a failure. An APP1 that merely holds something else lets it go on.
    if (app1.size < kExifIdentifier.size() || !ends_before_input(reader, app1))
      return Walk::kFailed;
    if (!is_exif_segment(reader, app1)) return Walk::kGoOn;
    // Set before loading, so that exists() can tell a block that failed to load from none at all.
    // It cannot be 0, as the identifier's size is part of it.
    start_ = app1.start + kExifIdentifier.size();
    return payload_.load(reader, app1) ? Walk::kDone : Walk::kFailed;
  }

  SegmentPayload payload_;
  uint32_t start_ = 0;
};

// A new record, provided that `bool fill(ExifInfo*)` succeeds and has lost no field.
template <class Fill>
ExifInfo* create_exif_info(Fill fill) {
  ExifInfo* exif = make_owned<ExifInfo>().release();
  // A fill that fails or loses a field costs the whole record, so callers get a complete one or
  // null. The destroy call accepts the null of a failed allocation.
  if (exif && fill(exif) && !exif->out_of_memory) return exif;
  DORVJ_DestroyExifInfo(exif);
  return nullptr;
}

}  // namespace

// Tells three cases apart: no value when reading failed or a block could not be loaded, 0 when
// there is no usable orientation, and otherwise the number as stored, without a range check.
std::optional<uint32_t> read_exif_orientation(SourceReader& reader) {
  ExifBlock found;
  if (!found.find(reader)) {
    if (found.exists() || reader.failed) return {};
    return 0;
  }
  const auto block = tiff::Block::open(found.bytes());
  if (!block) return 0;
  uint32_t orientation = 0;
  tiff::walk_ifd(*block, block->first_ifd(), [&](const tiff::Entry& entry) {
    if (entry.tag() == tiff::kOrientation && entry.type() == tiff::kShort && entry.count() == 1) {
      orientation = entry.first_value();
    }
    // The walk goes on after a match, so of several valid entries the last one counts.
    return true;
  });
  return orientation;
}

void destroy_gps_info(GpsInfo* gps) {
  if (!gps) return;
  TOVEKDORV_OsFree(gps->map_datum);
  TOVEKDORV_OsFree(gps->processing_method);
  TOVEKDORV_OsFree(gps);
}

}  // namespace xjpeg

using namespace xjpeg;

uint32_t DORVJ_GetExifInfo(SourceReader* reader, ExifInfo* exif) {
  ExifBlock block;
  // The order matters: bytes() may be used only once find() has succeeded.
  return block.find(*reader) &&
         DORVJ_ReadExifInfo(block.bytes().data(), block.start(), block.bytes().size(), exif);
}

uint32_t DORVJ_GetTiffInfo(SourceReader* reader, ExifInfo* exif) {
  return DORVJ_GetExifInfo(reader, exif);
}

ExifInfo* DORVJ_CreatExifInfo(DecInfo* info) {
  if (!info || !info->io) return nullptr;
  OwnedReader reader;
  if (reader.open(*info->io, info->stream_offset) != OwnedReader::Opened::kOk) return nullptr;
  return create_exif_info([&](ExifInfo* exif) { return DORVJ_GetExifInfo(&reader, exif); });
}

// The buffer starts with the APP1 marker itself, without an SOI before it.
ExifInfo* DORVJ_CreatExifInfoUseExifBuffer(const uint8_t* segment, int32_t size) {
  MemoryReader reader(segment, size);
  if (!reader.ensure(2) || reader.take_u8() != marker::kPrefix) return nullptr;
  const uint8_t code = reader.take_u8();
  const uint32_t payload_size = read_payload_size(reader).value_or(0);
  // The offset is taken after the length field has been read, so it points to the payload: 2
  // marker bytes and 2 length bytes make it 4, and with the six-byte identifier the TIFF block
  // starts at 10.
  const Segment app1{code, reader.offset(), payload_size};
  if (app1.end() > reader.size || !is_exif_segment(reader, app1)) return nullptr;

  const uint32_t start = app1.start + kExifIdentifier.size();
  return create_exif_info([&](ExifInfo* exif) {
    return DORVJ_ReadExifInfo(segment + start, start, app1.end() - start, exif);
  });
}

uint32_t DORVJ_DestroyExifInfo(ExifInfo* exif) {
  if (!exif) return 0;
  // ExifInfo has no destructor to do this, so a new owned pointer in it must be freed here as
  // well.
  for (char* text : {exif->make, exif->model, exif->software, exif->copyright,
                     exif->date_time_original, exif->date_time_digitized}) {
    TOVEKDORV_OsFree(text);
  }
  TOVEKDORV_OsFree(exif->exif_version);
  TOVEKDORV_OsFree(exif->thumbnail_data);
  destroy_gps_info(exif->gps);
  TOVEKDORV_OsFree(exif);
  return 1;
}

DecodeStatus DORVJ_GetJPEGResolution(const uint8_t* jpeg, int32_t length, uint32_t* width,
                                     uint32_t* height) {
  MemoryReader reader(jpeg, length);
  const auto visit = [&](const Segment& segment) {
    // Only baseline and progressive frame headers are read. A JPEG with another kind leaves width
    // and height as the caller set them.
    if (segment.code != marker::kSof0 && segment.code != marker::kSof2) return Walk::kGoOn;
    return go_on_if(read_frame_dimensions(reader, *width, *height));
  };
  return ok_if(stands_at_soi(reader) && walk_segments(reader, marker::kSos, visit));
}

uint32_t DORVJ_DecodeUncompressThumbnail(void) { return 1; }
