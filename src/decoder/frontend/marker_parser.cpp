/*
 * Reads the segments of a JPEG stream up to a scan and gathers frame, tables and scan header in a
 * JpegInfo. DORVJ_ParseHeader looks for SOI and runs DORVJ_ParseNextMarker, which hands one marker
 * after another to read_segment until an SOS has been read, a segment fails or no marker is left.
 * The flags in marker_state record what has been seen, and parse_header judges by them whether
 * decoding can start. A frame header has to precede the scan header, whose components are looked
 * up in it.
 */
#include "decoder/frontend/marker_parser.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "decoder/frontend/jpeg_info_life.h"
#include "decoder/frontend/markers.h"
#include "decoder/frontend/table_segments.h"
#include "platform/log.h"
#include "xjpeg/dec_info.h"

namespace xjpeg {
namespace {

// The numbers that DORVJ_ParseHeader logs, named for the causes they stand for.
enum class HeaderFault {
  kNoReader = 19287,
  // The walk stopped short of an SOS: a segment before it was malformed, or the input ended (an
  // EOI does not stop it, since another picture may follow).
  kEndedBeforeScan = 19326,
  // No frame header was read (there was none, or only one coded in a way we skip, such as
  // arithmetic coding), or its component count fits no colour space.
  kNoFrameOrComponentCount = 19398,
  kNoHuffmanTable = 19405,
  kBadScanHeader = 19417,  // the first SOS segment is malformed
  kNoQuantisationTable = 19423,
};

struct Nibbles {
  uint8_t high;
  uint8_t low;
};

// A byte of 0x21 gives high = 2 and low = 1. The caller must have ensured that the byte is there.
Nibbles take_nibbles(SourceReader& reader) {
  const uint8_t byte = reader.take_u8();
  return {static_cast<uint8_t>(byte >> 4), static_cast<uint8_t>(byte & 0x0F)};
}

bool read_frame_component(SourceReader& reader, uint8_t index, Frame& frame) {
  const uint8_t id = reader.take_u8();
  const auto [h_samp, v_samp] = take_nibbles(reader);
  const uint8_t quant_tbl_no = reader.take_u8();
  // Stored before the checks below. A rejected component therefore leaves traces in `frame`, but
  // its kind stays kNone and marks it as not read.
  frame.comp_info[index] = {id, index, h_samp, v_samp, quant_tbl_no};
  frame.max_h_samp = std::max<int>(frame.max_h_samp, h_samp);
  frame.max_v_samp = std::max<int>(frame.max_v_samp, v_samp);
  return h_samp >= 1 && h_samp <= kMaxSampling && v_samp >= 1 && v_samp <= kMaxSampling &&
         quant_tbl_no < kTableSlots;
}

bool read_frame_header(SourceReader& reader, FrameKind kind, Frame& frame) {
  constexpr uint32_t kFixedBytes = 6;
  constexpr uint32_t kComponentBytes = 3;
  // A stream may have one frame header only; a second one ends the walk as malformed.
  if (frame.kind != FrameKind::kNone) return false;
  // The scans of a progressive frame are read side by side.
  if (kind == FrameKind::kProgressive && !load_stream_into_memory(reader)) return false;

  const auto size = read_payload_size(reader);
  if (!size || !reader.ensure(kFixedBytes) || reader.take_u8() != kSamplePrecision) return false;
  const uint16_t height = reader.take_u16();
  const uint16_t width = reader.take_u16();
  const uint8_t count = reader.take_u8();
  // The limit on `count` keeps the index within comp_info, and the size must match exactly: 6 + 3
  // * 3 = 15 bytes for three components. A count of 0 with 6 bytes passes here and is turned down
  // by find_color_space.
  if (!is_within_frame_limits(width, height) || count > kMaxComponents ||
      *size != kFixedBytes + count * kComponentBytes || !reader.ensure(count * kComponentBytes)) {
    return false;
  }
  for (uint8_t index = 0; index < count; ++index) {
    if (!read_frame_component(reader, index, frame)) return false;
  }
  frame.size = {width, height};
  frame.num_components = count;
  // Set last, since a kind other than kNone tells read_scan_header that the components are
  // complete.
  frame.kind = kind;
  return true;
}

bool read_scan_component(SourceReader& reader, const Frame& frame, ScanHeader& header) {
  const auto components = frame.components();
  const auto named = std::ranges::find(components, reader.take_u8(), &ComponentInfo::id);
  const auto [dc_tbl_no, ac_tbl_no] = take_nibbles(reader);
  // The scan must name a component of the frame, and name it once. The last test searches those
  // already accepted for this scan.
  if (named == components.end() || dc_tbl_no >= kTableSlots || ac_tbl_no >= kTableSlots ||
      std::ranges::count(header.components(), named->index, &ScanComponent::index) != 0) {
    return false;
  }
  header.comp[header.comps_in_scan++] = {named->index, dc_tbl_no, ac_tbl_no};
  return true;
}

bool read_scan_header(SourceReader& reader, JpegInfo& ji) {
  constexpr uint32_t kFixedBytes = 4;
  constexpr uint32_t kComponentBytes = 2;
  const auto size = read_payload_size(reader);
  if (ji.frame.kind == FrameKind::kNone || !size || !reader.ensure(1)) return false;
  const uint8_t count = reader.take_u8();
  // For three components the payload is 4 + 3 * 2 = 10 bytes. One has been taken as the count, so
  // 9 more must be available for the unchecked reads that follow.
  if (count < 1 || count > kMaxComponents || *size != kFixedBytes + count * kComponentBytes ||
      !reader.ensure(static_cast<int32_t>(*size) - 1)) {
    return false;
  }

  // Filled as a local, so a malformed segment leaves the scan header in `ji` as it was.
  ScanHeader header;
  while (header.comps_in_scan < count) {
    if (!read_scan_component(reader, ji.frame, header)) return false;
  }
  // These three bytes are taken for sequential frames too, where their values are dropped, so that
  // the reader ends up behind the segment.
  const uint8_t first = reader.take_u8();
  const uint8_t last = reader.take_u8();
  const auto [high_bit, low_bit] = take_nibbles(reader);
  header.Se = kBlockSize - 1;  // whatever a sequential scan says
  if (ji.frame.progressive()) {
    header.Ss = first;
    header.Se = last;
    header.Ah = high_bit;
    header.Al = low_bit;
  }
  // Copied into the header, so the scan keeps the interval in force at its SOS even if a later DRI
  // changes the one in marker_state.
  header.restart_interval = ji.marker_state.restart_interval;
  ji.scan.header = header;
  ji.marker_state.saw_sos = true;
  return true;
}

// Skips the segment, noting only what decides the colour space.
bool read_other_segment(SourceReader& reader, uint8_t code, MarkerState& state) {
  constexpr std::string_view kAdobe = "Adobe";
  constexpr uint32_t kAdobeBytes = 12;  // the last is the colour transform
  const auto size = read_payload_size(reader);
  if (!size) return false;
  state.saw_app0 |= code == marker::kApp0;
  // The bytes are only looked at, so the skip below still covers the whole payload. An APP14 that
  // is shorter or has another name is passed over without failing.
  if (code == marker::kApp14 && *size >= kAdobeBytes && reader.ensure(kAdobeBytes) &&
      std::ranges::equal(reader.unread().first(kAdobe.size()), kAdobe)) {
    state.adobe_transform = reader.unread()[kAdobeBytes - 1];
  }
  return reader.skip(*size);
}

bool read_segment(uint8_t code, JpegInfo& ji) {
  SourceReader& reader = *ji.reader;
  switch (code) {
    case marker::kSof0:
    case marker::kSof1:
      return read_frame_header(reader, FrameKind::kSequential, ji.frame);
    case marker::kSof2:
      return read_frame_header(reader, FrameKind::kProgressive, ji.frame);
    case marker::kDht:
      return read_huffman_tables(reader, ji.marker_state);
    case marker::kDqt:
      return read_quantisation_tables(reader, ji.marker_state);
    case marker::kDri:
      return read_restart_interval(reader, ji.marker_state);
    case marker::kSos:
      return read_scan_header(reader, ji);
    case marker::kEoi:  // what follows a picture is often another one
      // Before the first scan an EOI is passed over; after one it stops the walk, and
      // DORVJ_ParseNextMarker returns EOI with an error status.
      return !ji.marker_state.saw_sos;
    default:
      // A marker without a length has no payload, so there is nothing to skip and reading on is
      // right.
      return !marker::has_length(code) || read_other_segment(reader, code, ji.marker_state);
  }
}

// Nothing for a number of components that no colour space has.
std::optional<JpegColorSpace> find_color_space(const Frame& frame, const MarkerState& state) {
  using enum JpegColorSpace;
  const auto transform = state.adobe_transform;
  switch (frame.num_components) {
    case 1:
      return kGray;
    case 3: {
      const bool named_rgb =
          std::ranges::equal(frame.components(), std::string_view("RGB"), {}, &ComponentInfo::id);
      // An APP0 segment settles for YCbCr. Without it the Adobe transform decides, and only when
      // that is missing too do the component ids count: ids 'R', 'G', 'B' mean RGB, ids 1, 2, 3
      // mean YCbCr.
      return !state.saw_app0 && (transform ? *transform == 0 : named_rgb) ? kRgb : kYcbcr;
    }
    case 4:
      if (!transform) return kUndetermined;
      return *transform == 0 ? kCmyk : kYcck;
    default:
      return {};
  }
}

std::optional<HeaderFault> parse_header(JpegInfo& ji) {
  if (!ji.reader) return HeaderFault::kNoReader;
  // A copied stream that could not rewind has lost its start.
  const IoRecord& io = *ji.reader->io;
  const bool has_start = io.type != XJPEG_IO_OWNED_MEMORY || io.rewind;
  // A missing SOI is no fault by itself: image_type stays as it was and the walk for markers still
  // takes place.
  if (has_start && find_soi(*ji.reader)) ji.dec_info->image_type = XJPEG_IMAGE_JPEG;
  DecodeStatus status;
  // A malformed SOS passes this test, as the marker is returned even when its segment failed. The
  // status reports it further down, after the frame and Huffman checks, so an SOS without a frame
  // before it is logged as a missing frame.
  if (DORVJ_ParseNextMarker(&ji, &status) != marker::kSos) return HeaderFault::kEndedBeforeScan;

  const auto color_space = find_color_space(ji.frame, ji.marker_state);
  if (!color_space) return HeaderFault::kNoFrameOrComponentCount;
  ji.frame.color_space = *color_space;
  if (!ji.marker_state.saw_dht) return HeaderFault::kNoHuffmanTable;
  if (status != DecodeStatus::kOk) return HeaderFault::kBadScanHeader;
  if (!ji.marker_state.saw_dqt) return HeaderFault::kNoQuantisationTable;
  return {};
}

}  // namespace

uint32_t DORVJ_ParseNextMarker(JpegInfo* ji, DecodeStatus* status) {
  *status = DecodeStatus::kError;
  // Remains 0 when no marker is found at all, which the caller can tell from SOS.
  uint8_t last = 0;
  while (const auto code = next_marker(*ji->reader)) {
    last = *code;
    if (!read_segment(last, *ji)) break;
    if (last == marker::kSos) {
      *status = DecodeStatus::kOk;
      break;
    }
  }
  return last;
}

DecodeStatus DORVJ_ParseHeader(JpegInfo* ji, uint32_t) {
  const auto fault = parse_header(*ji);
  if (!fault) return DecodeStatus::kOk;
  // Empties the state but does not free its block, which still belongs to the caller.
  DORVJ_DeleteDecoderInfo(ji);
  log_cause(__func__, *fault);
  return DecodeStatus::kError;
}

}  // namespace xjpeg
