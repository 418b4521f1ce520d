/*
 * Builds the passes that start at resume points and tells callers where they lie in the output.
 * create_segments clones the first pass once per point and narrows each clone to the rows from
 * that point down. A clone has no input of its own until start_segment opens it, keeps its scans
 * and enters at the nearest usable point. Slot 0 of DecInfo::mid_points also acts as a switch:
 * while it is empty, the record counts as having no segments.
 */
#include "decoder/control/bands/segments.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <utility>

#include "decoder/control/bands/band_buffer.h"
#include "decoder/control/rows/mid_point.h"
#include "decoder/control/setup/geometry.h"
#include "decoder/control/setup/scan_list.h"
#include "decoder/control/setup/scan_setup.h"
#include "decoder/frontend/jpeg_info_life.h"
#include "platform/shared_word.h"
#include "platform/thread.h"
#include "xjpeg/bands.h"

namespace xjpeg {
namespace {

std::span<MidPoint* const> held_points(const DecInfo& info) {
  // The count is a field of the record, so it is brought into the array's range before it sizes
  // the span.
  const int count = std::clamp<int>(info.mid_point_count, 0, XJPEG_MAX_MID_POINTS);
  return std::span(info.mid_points).first(info.mid_points[0] ? count : 0);
}

// Where a row of the frame lies in the output. At a whole reduction that is the row which
// TOVEKDORV_GetJPEGMidPoint gives for it, however the size was rounded.
int32_t output_row_of(const JpegInfo& ji, int32_t frame_row) {
  const OutputGeometry& geometry = ji.geometry;
  const Size image = ji.frame.size;
  const Size target = geometry.target;
  // Rounding distorts the ratio of the longer side least.
  const int64_t divisor = image.width > image.height ? divide_nearest(image.width, target.width)
                                                     : divide_nearest(image.height, target.height);
  // An example: 4000x3001 to 1000x750 gives divisor 4, and 750 * 4 misses 3001 by 1, which is
  // below 4, so the reduction is whole. Frame row 1600 then gives 400, where the proportional
  // formula would give 399. A divisor of 0 cannot pass this test, so it is never divided by.
  const bool whole = std::abs(target.height * divisor - image.height) < divisor;
  const int64_t row =
      whole ? frame_row / divisor : int64_t{frame_row} * target.height / image.height;
  // The output is centred in the target: with 750 target rows and 740 output rows, 5 are cut off
  // at the top.
  const int32_t cropped = (target.height - geometry.output.height) / 2;
  return std::clamp(static_cast<int32_t>(row) - cropped, geometry.wanted.y,
                    geometry.wanted.bottom());
}

// A segment's top margin lies above its own point, so its decoder enters at an earlier one and
// passes over the rows between.
std::optional<MidPoint> nearest_entry(const JpegInfo& ji) {
  // With needed.y at 100, strips of 16 rows and one pooled block, this is 6. Of points at rows 4,
  // 6 and 8 the one at 6 is taken, as 8 would already have passed needed rows.
  const uint32_t first_needed =
      ji.geometry.needed.y / ji.main_buffer.strip_height * ji.geometry.scale.pooled_blocks();
  std::optional<MidPoint> entry;
  for (const MidPoint* point : held_points(*ji.dec_info)) {
    if (!point || point->input_imcu_row > first_needed) continue;
    if (!entry || point->input_imcu_row > entry->input_imcu_row) entry = *point;
  }
  // Empty when every point lies too low; start_segment then does not resume, and the decoder
  // begins at the top.
  return entry;
}

// Narrows a copy of the first pass to the rows from the point's on, and the margin above them.
void begin_output_at(JpegInfo& ji, const MidPoint& point) {
  // A copy, taken while the geometry still describes the whole pass. The output row below is
  // clamped to that same full range, so both come before select_output.
  const Rect all = ji.geometry.wanted;
  BandSegment& segment = ji.bands.segment;
  segment.frame_row = static_cast<int32_t>(point.mcu_row_ctr) * ji.frame.mcu_height_px();
  segment.output_row = output_row_of(ji, segment.frame_row);
  // Keeps the parity of the row counted from the top of the whole picture, which the narrowed
  // rectangle no longer shows.
  segment.chroma_phase = (segment.output_row - all.y) % 2;
  const int32_t top = std::max(all.y, segment.output_row - margin_rows(ji.output.out_format));
  select_output(ji.geometry, {all.x, top, all.width, all.bottom() - top});
  // The margin rows are decoded but belong to the segment above. With output row 400 and a margin
  // of 2, the rectangle starts at 398 and next_row is 2.
  ji.bands.next_row = segment.output_row - top;
}

JpegInfoPtr clone_at(const JpegInfo& first, const MidPoint& point) {
  JpegInfoPtr ji = make_jpeg_info(*first.dec_info, nullptr);
  if (!ji) return nullptr;
  // What the first pass has learnt from the header is copied, so the clone can be set up without
  // reading the input. A null return further down frees the unfinished clone.
  ji->options = first.options;
  ji->frame = first.frame;
  ji->marker_state = first.marker_state;
  ji->region.map_interval = first.region.map_interval;
  ji->scan.header = first.scan.header;
  ji->scan.resume = first.scan.resume;
  ji->geometry = first.geometry;
  begin_output_at(*ji, point);

  if (!choose_row_converter(*ji) || DORVJ_InitUpsampler(ji.get()) != DecodeStatus::kOk ||
      DORVJ_InitDecBeforeScanForMidPoint(ji.get()) != DecodeStatus::kOk) {
    return nullptr;
  }
  // Comes last, because it reads the needed rows that begin_output_at has narrowed and the strip
  // height of the clone's own buffer.
  ji->bands.segment.entry = nearest_entry(*ji);
  return ji;
}

// Null also for a caller's FILE or stream, which has only one position.
Owned<DecodeInput> open_again(const IoRecord& io) {
  const bool by_path = io.type == XJPEG_IO_PATH;
  Owned<DecodeInput> input = by_path || is_in_memory(io) ? make_owned<DecodeInput>() : nullptr;
  if (!input) return nullptr;
  input->own_io.reset(by_path ? TOVEKDORV_Open_IO(XJPEG_IO_PATH, io.path_copy, io.size)
                              : TOVEKDORV_Open_IO(XJPEG_IO_MEMORY, io.source, io.size));
  const bool opened =
      input->own_io && input->reader.open(*input->own_io) == OwnedReader::Opened::kOk;
  return opened ? std::move(input) : nullptr;
}

}  // namespace

bool create_segments(const JpegInfo& first) {
  DecInfo& info = *first.dec_info;
  if (!can_resume(first)) {
    // Input that cannot be resumed is no error: emptying slot 0 makes held_points return nothing,
    // and the picture is decoded as one segment.
    TOVEKDORV_OsFree(std::exchange(info.mid_points[0], nullptr));
    return true;
  }
  const auto points = held_points(info);
  // All points are checked before the first clone is built.
  for (const MidPoint* point : points) {
    if (point && !fits(*point, first)) return false;
  }
  for (size_t i = 0; i < points.size(); ++i) {
    if (!points[i]) continue;
    // Clone and point share an index, and an empty point leaves its clone slot alone. On failure
    // the clones made so far stay in their slots, for the caller to release.
    info.mid_clones[i] = clone_at(first, *points[i]).release();
    if (!info.mid_clones[i]) return false;
  }
  return true;
}

JpegInfo** segment_slot(DecInfo& info, int32_t number) {
  if (number <= kFirstSegment || held_points(info).empty()) return &info.iter_state;
  // Segment 1 is the first pass, so segment 2 maps to mid_clones[0]. The slot returned may itself
  // hold null.
  const int index = number - kFirstSegment - 1;
  return index < XJPEG_MAX_MID_POINTS ? &info.mid_clones[index] : nullptr;
}

// The values are copied here, so the store in the destructor does not touch the pass, which may be
// gone by then.
SegmentAnnouncement::SegmentAnnouncement(const JpegInfo& ji)
    : info_(*ji.dec_info),
      row_(ji.bands.segment.output_row),
      sample_size_(1 << ji.geometry.scale.scale_code) {
  store();
}

void SegmentAnnouncement::store() const {
  store_shared(info_.mid_segment_row, row_);
  store_shared(info_.sample_size, sample_size_);
}

bool start_segment(JpegInfo& ji) {
  ji.own_input = open_again(*ji.dec_info->io);
  if (!ji.own_input) return false;
  // Points into own_input, so the two have to be replaced together.
  ji.reader = &ji.own_input->reader;
  if (!keep_all_scans(ji)) return false;
  if (const auto& entry = ji.bands.segment.entry) resume_at(ji, *entry);
  // Set only once everything has worked; a failed start does not leave the pass marked as
  // prepared.
  ji.bands.phase = BandPhase::kPrepared;
  return true;
}

}  // namespace xjpeg

int32_t TOVEKDORV_GetJPEGMidPoint(DecInfo* info, int32_t divisor, int32_t index) {
  using namespace xjpeg;
  if (!info || index < 0) return 0;
  // Indices 0 and 1 both mean the first point; index 2 means slot 1.
  const size_t slot = std::max(index, 1) - 1;
  const auto points = held_points(*info);
  if (slot >= points.size() || !points[slot]) return 0;

  // release_pass empties the slots under this mutex, so neither pass read below can be freed
  // meanwhile.
  MutexLock lock(info->peer_block.mutex);
  if (info->iter_state) store_shared(info->iter_state->bands.map_asked, 1);
  const JpegInfo* clone = info->mid_clones[slot];
  // Frame rows, not output rows, are divided: a point at MCU row 100 with MCUs 16 pixels high is
  // frame row 1600, and divisor 4 gives 400.
  return clone && divisor != 0 ? clone->bands.segment.frame_row / divisor : 0;
}
