// The walks to the first SOS and to EOI, and the public header queries on top of them.
#include "decoder/frontend/header_summary.h"

#include <algorithm>

#include "decoder/state/frame.h"
#include "platform/error.h"

namespace xjpeg {
namespace {

constexpr int32_t kSignatureBytes = 8;  // a shorter input counts as unreadable

bool in_range(uint32_t value, uint32_t max) { return value >= 1 && value <= max; }

// Reads on from the component count of a frame header (T.81, B.2.2).
bool read_sampling(SourceReader& reader, const Segment& frame, FrameSummary& out) {
  constexpr uint32_t kFixedBytes = 6;
  constexpr uint32_t kComponentBytes = 3;
  if (!reader.ensure(1)) return false;
  out.components = reader.take_u8();
  const uint32_t list_bytes = kComponentBytes * out.components;
  // The list must fill the segment exactly: 3 components need a payload of 6 + 9 = 15 bytes. A
  // shorter or longer one is rejected before any factor is read.
  if (frame.size != kFixedBytes + list_bytes || !reader.ensure(list_bytes)) return false;

  // Starts from 0 again, so that a second frame header before SOS does not inherit the maxima of
  // the first.
  out.max_h = out.max_v = 0;
  for (uint32_t i = 0; i < out.components; ++i) {
    // Looks at the second of a component's three bytes without taking it from the reader. A value
    // of 0x21 gives h = 2 and v = 1.
    const uint32_t factors = reader.unread()[i * kComponentBytes + 1];
    const uint32_t h = factors >> 4;
    const uint32_t v = factors & 0xF;
    if (!in_range(h, kMaxSampling) || !in_range(v, kMaxSampling)) return false;
    out.max_h = std::max(out.max_h, h);
    out.max_v = std::max(out.max_v, v);
  }
  return true;
}

bool summarize_segment(SourceReader& reader, const Segment& segment, FrameSummary& out) {
  if (marker::is_frame(segment.code)) {
    // The order matters: read_frame_size leaves the reader at the component count, which is where
    // read_sampling begins. For SOF2 the sampling fields keep what the caller put there.
    return read_frame_size(reader, segment, out.size) &&
           (segment.code == marker::kSof2 || read_sampling(reader, segment, out));
  }
  if (segment.code == marker::kDri) {
    // A restart interval is a single 16-bit number, so another payload size ends the walk as a
    // failure.
    if (segment.size != 2 || !reader.ensure(2)) return false;
    out.restart_interval = reader.take_u16();
  }
  return true;
}

// Frame headers are the only segments looked into here. When the walk meets several, the width and
// height of the last one remain.
bool walk_to_eoi(SourceReader& reader, uint32_t mode, FrameSize& out) {
  return begin_walk(reader, mode) &&
         walk_segments(reader, marker::kEoi, [&](const Segment& segment) {
           return go_on_if(!marker::is_frame(segment.code) ||
                           read_frame_size(reader, segment, out));
         });
}

void store_size(const FrameSize& size, HeaderInfo& header) {
  header.width = size.width;
  header.height = size.height;
  header.progressive = size.progressive;
}

bool summarize(SourceReader& reader, HeaderInfo& header) {
  FrameSummary frame{};
  // On failure nothing has been copied, so `header` keeps the values it came with.
  if (DORVJ_SimpleParser(&reader, kWalkMode, &frame) != DecodeStatus::kOk) return false;
  store_size(frame.size, header);
  header.restart_interval = frame.restart_interval;
  header.max_h = frame.max_h;
  header.max_v = frame.max_v;
  header.components = frame.components;
  return true;
}

// Takes the outcome of a summary into the record and the error word.
bool accept_summary(bool summarized, DecInfo& info, HeaderInfo& header) {
  // A failed summary leaves the size in `info` and the is_jpeg flag untouched.
  if (!summarized) {
    set_decode_error(XJPEG_ERROR_NOT_JPEG);
    return false;
  }
  info.image_width = static_cast<int32_t>(header.width);
  info.image_height = static_cast<int32_t>(header.height);
  header.is_jpeg = 1;
  return true;
}

// The size goes from the record to the header, the other picture fields go from the header to the
// record. The record must have an input, as its size is read through info.io.
void finish_summary(DecInfo& info, HeaderInfo& header) {
  header.width = info.image_width;
  header.height = info.image_height;
  header.input_size = info.io->size;
  info.progressive = header.progressive;
  info.restart_interval = header.restart_interval;
  info.max_v = header.max_v;
  info.max_h = header.max_h;
  info.components = header.components;
}

// Sets the error word on success too, so a code left by an earlier call does not outlive the start
// of a new query.
bool begin_query(const DecInfo* info) {
  const bool usable = info && info->io;
  set_decode_error(usable ? XJPEG_ERROR_NONE : XJPEG_ERROR_NULL_ARGUMENT);
  return usable;
}

bool open_input(OwnedReader& reader, DecInfo& info) {
  const auto opened = reader.open(*info.io);
  // Only a lack of memory gets its code here; after another failure to open, this function leaves
  // the error word as it is.
  if (opened == OwnedReader::Opened::kNoMemory) set_decode_error(XJPEG_ERROR_OUT_OF_MEMORY);
  return opened == OwnedReader::Opened::kOk;
}

bool load_signature(SourceReader& reader) {
  if (reader.ensure(kSignatureBytes)) return true;
  set_decode_error(XJPEG_ERROR_NOT_JPEG);
  return false;
}

}  // namespace

bool begin_walk(SourceReader& reader, uint32_t mode) {
  constexpr uint32_t kOtherWalkMode = 2;
  // The mode is checked first, so a wrong one fails without moving the reader.
  return (mode == kWalkMode || mode == kOtherWalkMode) && find_soi(reader);
}

bool read_frame_dimensions(SourceReader& reader, uint32_t& width, uint32_t& height) {
  // The five bytes are the precision, then height, then width, two bytes each for the sides. The
  // height comes first in the stream, hence the order of the two reads below.
  if (!reader.ensure(5) || reader.take_u8() != kSamplePrecision) return false;
  height = reader.take_u16();
  width = reader.take_u16();
  return true;
}

bool read_frame_size(SourceReader& reader, const Segment& frame, FrameSize& out) {
  // Set before the size is checked and not cleared for other frame kinds, so the caller has to
  // start with a cleared `out`.
  if (frame.code == marker::kSof2) out.progressive = 1;
  return read_frame_dimensions(reader, out.width, out.height) &&
         in_range(out.width, kMaxImageSide) && in_range(out.height, kMaxImageSide);
}

}  // namespace xjpeg

using namespace xjpeg;

DecodeStatus DORVJ_SimpleParser(SourceReader* reader, uint32_t mode, FrameSummary* out) {
  const auto visit = [&](const Segment& segment) {
    return go_on_if(summarize_segment(*reader, segment, *out));
  };
  // The walk ends at the first SOS, so a DRI that follows it has no effect on the summary.
  return ok_if(begin_walk(*reader, mode) && walk_segments(*reader, marker::kSos, visit));
}

int32_t DORVJ_EOIParser(SourceReader* reader, uint32_t mode, FrameSize* out) {
  if (!walk_to_eoi(*reader, mode, *out)) return static_cast<int32_t>(DecodeStatus::kError);
  return static_cast<int32_t>(reader->offset());
}

uint32_t DORVJ_GetHInfo(IoRecord* io, HeaderInfo* header) {
  OwnedReader reader;
  return reader.open(*io, header->start_offset) == OwnedReader::Opened::kOk &&
         summarize(reader, *header);
}

// Not through DORVJ_EOIParser, whose failure code is also a possible offset.
int32_t DORVJ_GetEOIOffset(IoRecord* io, HeaderInfo* header) {
  OwnedReader reader;
  FrameSize size{};
  if (reader.open(*io, header->start_offset) != OwnedReader::Opened::kOk) return 0;
  if (!walk_to_eoi(reader, kWalkMode, size)) return 0;
  store_size(size, *header);
  return static_cast<int32_t>(reader.offset());
}

ImageType DORV_GetImageType(DecInfo*, SourceReader* reader) {
  // Both a short input and a missing SOI give XJPEG_IMAGE_OTHER; the error word, which
  // load_signature sets for the short input, tells them apart.
  return load_signature(*reader) && stands_at_soi(*reader) ? XJPEG_IMAGE_JPEG : XJPEG_IMAGE_OTHER;
}

// Stays with the one reader, so that the input is read once and need not rewind.
uint32_t DORV_Parse(DecInfo* info, SourceReader* reader, HeaderInfo* header) {
  if (DORV_GetImageType(info, reader) != XJPEG_IMAGE_JPEG) return 0;
  if (!header) return 1;
  // The type test looked where the reader stood, but the summary begins at start_offset, so the
  // reader has to be moved first. This also undoes any reading the test has done.
  const bool summarized = reader->seek(header->start_offset) && summarize(*reader, *header);
  return accept_summary(summarized, *info, *header);
}

uint32_t DORV_ParseJPEGOffset(DecInfo* info, SourceReader* reader, HeaderInfo* header) {
  return DORV_Parse(info, reader, header);
}

ImageType TOVEKDORV_GetImageType(DecInfo* info) {
  OwnedReader reader;
  if (!begin_query(info) || !open_input(reader, *info)) return XJPEG_IMAGE_OTHER;
  // The type is stored only once the input is open; after an earlier failure the record keeps its
  // former value.
  return info->image_type = DORV_GetImageType(info, &reader);
}

uint32_t TOVEKDORV_Parser(DecInfo* info, HeaderInfo* header) {
  if (!begin_query(info) || !header) return 0;
  *header = {};
  OwnedReader reader;
  if (!open_input(reader, *info)) return 0;
  info->image_type = DORV_Parse(info, &reader, header);
  finish_summary(*info, *header);
  // A picture of unsuitable size yields 0, although image_type in the record still tells that the
  // stream was parsed.
  const bool decodable = header->width != 0 && header->height != 0 &&
                         is_within_frame_limits(header->width, header->height);
  return decodable ? info->image_type : 0;
}

uint32_t TOVEKDORV_JpgParser(DecInfo* info, HeaderInfo* header) {
  if (!begin_query(info) || !header) return 0;
  *header = {};
  // The header has just been cleared, so DORVJ_GetHInfo sees a start_offset of 0 and walks from
  // the beginning of the input.
  if (!accept_summary(DORVJ_GetHInfo(info->io, header), *info, *header)) return 0;
  finish_summary(*info, *header);
  return 1;
}

uint32_t TOVEKDORV_GetJpegOffset(DecInfo* info, uint32_t* offset, uint32_t* length) {
  if (offset) *offset = 0;
  if (length) *length = 0;
  OwnedReader reader;
  if (begin_query(info) && open_input(reader, *info)) load_signature(reader);
  return 0;
}
