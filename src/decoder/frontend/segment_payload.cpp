// Loading a segment's payload from each kind of input.
#include "decoder/frontend/segment_payload.h"

#include "platform/io.h"

namespace xjpeg {

bool is_exif_segment(SourceReader& reader, const Segment& segment) {
  return segment.code == marker::kApp1 && segment.size >= kExifIdentifier.size() &&
         reader.ensure(kExifIdentifier.size()) && starts_with(reader.unread(), kExifIdentifier);
}

bool SegmentPayload::load(SourceReader& reader, const Segment& segment) {
  if (is_in_memory(*reader.io)) {
    if (!reader.seek(segment.end())) return false;
    bytes_ = {static_cast<const uint8_t*>(reader.io->source) + segment.start, segment.size};
    return true;
  }
  if (!copy_.allocate(segment.size) || !reader.read(copy_.span())) return false;
  bytes_ = copy_.span();
  return true;
}

}  // namespace xjpeg
