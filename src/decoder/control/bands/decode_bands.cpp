// The band functions. Each call aims the output stage at the caller's buffer and lets the pass run
// until exactly the rows of the band are there.
#include <algorithm>
#include <optional>

#include "decoder/control/bands/band_buffer.h"
#include "decoder/control/bands/band_map.h"
#include "decoder/control/bands/margins.h"
#include "decoder/control/bands/prepare.h"
#include "decoder/control/bands/segments.h"
#include "decoder/control/bands/slots.h"
#include "decoder/control/rows/controllers.h"
#include "decoder/control/setup/geometry.h"
#include "decoder/frontend/dec_record.h"
#include "platform/error.h"
#include "xjpeg/bands.h"

namespace xjpeg {
namespace {

// The arguments of a band function.
struct BandCall {
  uint8_t* out;
  Size size;
  int32_t mode;
  int32_t rows;

  bool one_band() const { return mode & XJPEG_ITER_BANDS; }
  bool builds_map() const { return mode & XJPEG_ITER_BUILD_MAP; }
};

// Writes the next band and moves BandState::next_row on. There are rows left.
using BandWriter = bool(JpegInfo& ji, const BandCall& call);

int32_t rows_left(const JpegInfo& ji) { return ji.geometry.wanted.height - ji.bands.next_row; }

// Decodes up to row `end` of the wanted ones.
bool decode_rows(JpegInfo& ji, const Placement& placement, int32_t end) {
  place_output(ji, placement);
  ji.output.row_limit = end;
  return drive_rows(ji, choose_controller(ji)) != DecodeStatus::kError &&
         ji.output.rows_written == end;
}

// The whole picture's placement, for a buffer with `rows` rows of it and no border above them.
std::optional<Placement> place_band(const JpegInfo& ji, const BandCall& call, int32_t rows) {
  Placement placement = plan_placement(ji, call.out);
  if (ji.geometry.rotation != XJPEG_ROTATE_0 || call.size.width < placement.buffer_size.width) {
    return {};
  }
  placement.picture.y = 0;
  placement.picture.height = placement.buffer_size.height = rows;
  placement.chroma_phase = ji.bands.segment.chroma_phase;
  return placement;
}

std::optional<Placement> place_full_height(const JpegInfo& ji, const BandCall& call) {
  Placement placement = plan_placement(ji, call.out);
  if (!call.size.holds(placement.buffer_size)) return {};
  placement.next_row = ji.bands.next_row;
  return placement;
}

bool write_plain_band(JpegInfo& ji, const BandCall& call) {
  constexpr int32_t kFewestRows = 2;
  const int32_t rows = std::min(std::max(call.rows, kFewestRows), rows_left(ji));
  if (call.rows % kFewestRows != 0 || ji.bands.overlap ||
      (call.one_band() && rows > std::min(call.rows, call.size.height))) {
    return false;
  }
  const auto placement =
      call.one_band() ? place_band(ji, call, call.size.height) : place_full_height(ji, call);
  ji.bands.next_row += rows;
  return placement && decode_rows(ji, *placement, ji.bands.next_row);
}

// Margin bands keep rows from their first call on, so they cannot follow a plain band.
bool provide_overlap(BandState& bands, uint64_t bytes) {
  if (bands.phase == BandPhase::kPrepared && !bands.overlap.allocate_zeroed(bytes)) {
    set_decode_error(XJPEG_ERROR_OUT_OF_MEMORY);
  }
  return static_cast<bool>(bands.overlap);
}

// The buffer is a window on the picture that moves down by call.rows, so its last two margins'
// worth of rows are the first of the next call.
bool write_margin_band(JpegInfo& ji, const BandCall& call) {
  BandState& bands = ji.bands;
  const PixelFormat format = ji.output.out_format;
  const int margin = margin_rows(format);
  if (!call.one_band() || !margin_band_bytes(format, call.size.width, call.rows)) return false;
  auto placement = place_band(ji, call, call.rows + 2 * margin);
  if (!placement) return false;
  const Size shared{placement->buffer_size.width, 2 * margin};
  if (!provide_overlap(bands, buffer_bytes(format, shared))) return false;

  const BandRows window(call.out, format, placement->buffer_size, placement->chroma_phase);
  const BandRows overlap(bands.overlap.data(), format, shared, placement->chroma_phase);
  if (bands.phase == BandPhase::kDecoding) window.copy_to_top(overlap, 0, shared.height);

  const int32_t top = bands.next_row - margin;
  const int32_t end = bands.next_row + std::min(call.rows + margin, rows_left(ji));
  placement->next_row = ji.output.rows_written - top;
  if (!decode_rows(ji, *placement, end)) return false;
  window.extend(std::max(0, -top), end - top, margin);
  overlap.copy_to_top(window, call.rows, shared.height);
  bands.next_row += std::min(call.rows, rows_left(ji));
  return true;
}

// All of a call but the release of the state.
bool advance(JpegInfo& ji, const BandCall& call, BandWriter write) {
  const bool wants_map = call.builds_map() || load_shared(ji.bands.map_asked);
  if (!call.out || is_cancelled(*ji.dec_info) || (wants_map && !begin_map(ji))) return false;
  if (rows_left(ji) > 0 && !write(ji, call)) return false;
  ji.bands.phase = rows_left(ji) > 0 ? BandPhase::kDecoding : BandPhase::kFinished;
  return ji.bands.phase == BandPhase::kDecoding || !ji.region.maps || complete_map(ji);
}

IterStatus decode_band(DecInfo& info, JpegInfo*& slot, const BandCall& call, BandWriter write) {
  if (!slot) return XJPEG_ITER_FAILED;
  JpegInfo& ji = *slot;
  if (ji.bands.phase == BandPhase::kFinished) return XJPEG_ITER_DONE;

  const bool is_clone = &slot != &info.iter_state;
  std::optional<SegmentAnnouncement> announcement;
  if (is_clone) announcement.emplace(ji);
  const bool prepared =
      ji.bands.phase >= BandPhase::kPrepared ||
      (is_clone ? start_segment(ji) : DORVJ_JPEGDecIterInitProg(&ji) == DecodeStatus::kOk);
  if (!prepared || !advance(ji, call, write)) {
    release_pass(info, slot);
    return is_cancelled(info) ? XJPEG_ITER_CANCELLED : XJPEG_ITER_FAILED;
  }
  if (ji.bands.phase != BandPhase::kFinished) return XJPEG_ITER_AGAIN;
  if (!is_clone && !ji.region.maps) release_pass(info, slot);
  return XJPEG_ITER_DONE;
}

}  // namespace
}  // namespace xjpeg

using namespace xjpeg;

IterStatus TOVEKDORV_DecodeJPEGIter(DecInfo* info, uint8_t* out, int32_t width, int32_t height,
                                    int32_t mode, int32_t rows) {
  if (!info) return XJPEG_ITER_FAILED;
  return decode_band(*info, info->iter_state, {out, {width, height}, mode, rows}, write_plain_band);
}

IterStatus TOVEKDORV_DecodeJPEGIter4KVR(DecInfo* info, uint8_t* out, int32_t width, int32_t height,
                                        int32_t mode, int32_t rows) {
  return TOVEKDORV_DecodeJPEGMidpIter4KVR(info, out, width, height, mode, kFirstSegment, rows);
}

IterStatus TOVEKDORV_DecodeJPEGMidpIter4KVR(DecInfo* info, uint8_t* out, int32_t width,
                                            int32_t height, int32_t mode, int32_t segment,
                                            int32_t rows) {
  JpegInfo** slot = info ? segment_slot(*info, segment) : nullptr;
  if (!slot) return XJPEG_ITER_FAILED;
  return decode_band(*info, *slot, {out, {width, height}, mode, rows}, write_margin_band);
}

uint32_t TOVEKDORV_GetCurOutputRow(DecInfo* info) {
  return info && info->iter_state ? info->iter_state->bands.next_row : 0;
}
