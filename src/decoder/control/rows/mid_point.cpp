/*
 * Captures where a sequential decode stands before an iMCU row and later puts a decode back there.
 * A point combines the entropy snapshot with the frame's size and the row number. On resume it is
 * checked against the current input, turned back into a snapshot and restored, and then the row
 * position is moved. While recording, mid_point_state and mid_point_index in the DecInfo record
 * say whether another point is wanted and which slot it fills.
 */
#include "decoder/control/rows/mid_point.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "decoder/control/rows/controllers.h"
#include "decoder/entropy/restart.h"
#include "decoder/entropy/scan_data.h"
#include "xjpeg/dec_info.h"

namespace xjpeg {
namespace {

constexpr int kMidPointBits = 8 * sizeof MidPoint::bit_buffer;

// For information only. Stored points give a full-size row less one row of the upsampler.
uint32_t output_row(const JpegInfo& ji) {
  const DecInfo& info = *ji.dec_info;
  const int sample_size = info.eighth_pass ? info.sample_size : 0;
  const int row = sample_size ? strip_top(ji) * kBlockSide / sample_size : strip_top(ji);
  const bool full_size = sample_size == 1 || ji.geometry.scale.scale_code == kFullScale;
  // The first strip would give a negative row, such as 0 - 2, which would wrap to a huge value in
  // the unsigned result, so it is held at 0.
  return full_size ? std::max(0, row - ji.frame.max_v_samp) : row;
}

MidPoint capture(const JpegInfo& ji) {
  const EntropySnapshot snapshot = take_snapshot(ji);
  // Starts every field from its initial value, so those not set below, such as window_avail and
  // unread_marker, hold no stray memory when to_snapshot reads them.
  MidPoint point{};
  point.input_size = ji.reader->size;
  point.image_width = static_cast<uint16_t>(ji.frame.size.width);
  point.image_height = static_cast<uint16_t>(ji.frame.size.height);
  point.input_position = snapshot.position;
  point.bit_buffer = snapshot.bit_buffer;
  point.bit_count = snapshot.bit_count;
  point.restarts_to_go = static_cast<int16_t>(snapshot.progress.restarts_to_go);
  point.insufficient_data = snapshot.progress.insufficient;
  point.next_restart_num = snapshot.progress.next_restart_num;
  std::ranges::copy(snapshot.progress.last_dc_val, point.dc_predictors);
  point.output_row = output_row(ji);
  // All three counters get the same row, because fits refuses a point in which they differ.
  point.mcu_row_ctr = point.input_imcu_row = point.imcu_row_ctr = ji.imcu.input_imcu_row;
  return point;
}

// The format lets a point hold whole bytes and a marker that were read ahead; they are handed back.
// Nothing when that leads out of the scan's data.
std::optional<EntropySnapshot> to_snapshot(const MidPoint& point, const JpegInfo& ji) {
  constexpr int kEscapedBytes = 2;  // of a marker, and of a data byte 0xFF
  if (point.bit_count < 0 || point.bit_count > kMidPointBits) return {};
  // Worked out in 64 bits and signed, so that stepping back past the start gives a negative number
  // that the check below refuses, not a wrapped offset.
  int64_t position = int64_t{point.input_position} - point.window_avail;
  if (point.unread_marker != 0) position -= kEscapedBytes;
  uint32_t bits = point.bit_buffer;
  int count = point.bit_count;
  // The low byte is the one read last, so bytes are returned from there. With 19 bits whose low
  // bytes are 0xFF and then 0x12, the position goes back 2 + 1 = 3 bytes and 3 bits remain.
  for (; count >= 8; count -= 8, bits >>= 8) position -= (bits & 0xFF) == 0xFF ? kEscapedBytes : 1;
  if (position < ji.scan.resume.position || point.input_position > point.input_size) return {};

  // Fewer than 8 bits are left here, so they fit a byte; the mask drops whatever the point held
  // above them, for example keeping 0b111 when count is 3.
  EntropySnapshot snapshot{
      .position = static_cast<uint32_t>(position),
      .progress = {.restarts_to_go = static_cast<uint16_t>(point.restarts_to_go),
                   .next_restart_num = static_cast<uint8_t>(point.next_restart_num),
                   .insufficient = point.insufficient_data != 0},
      .bit_buffer = static_cast<uint8_t>(bits & ((1u << count) - 1)),
      .bit_count = static_cast<uint8_t>(count)};
  std::ranges::copy(point.dc_predictors, snapshot.progress.last_dc_val.begin());
  return snapshot;
}

}  // namespace

bool can_resume(const JpegInfo& ji) {
  return !ji.frame.progressive() && ji.scan.header.comps_in_scan == ji.frame.num_components;
}

// The row must also begin a strip: with 2 pooled blocks, row 4 passes and row 5 does not. The
// snapshot is built last and only tested for existence.
bool fits(const MidPoint& point, const JpegInfo& ji) {
  const uint32_t row = point.input_imcu_row;
  return can_resume(ji) && point.input_size == ji.reader->size &&
         Size{point.image_width, point.image_height} == ji.frame.size &&
         row < static_cast<uint32_t>(ji.frame.total_imcu_rows()) && row == point.mcu_row_ctr &&
         row == point.imcu_row_ctr && row % ji.geometry.scale.pooled_blocks() == 0 &&
         point.next_restart_num < kRestartNumbers && to_snapshot(point, ji);
}

void resume_at(JpegInfo& ji, const MidPoint& point) {
  // Passing this test also guarantees that to_snapshot yields a value, which the dereference below
  // relies on. On failure nothing but the flag changes.
  if (!fits(point, ji)) {
    ji.entropy.input_failed = true;
    return;
  }
  restore_snapshot(ji, *to_snapshot(point, ji));
  jump_to_imcu_row(ji, static_cast<int>(point.input_imcu_row));
}

void begin_mid_points(DecInfo& info) {
  info.mid_point_state = XJPEG_MID_POINTS_RECORDING;
  info.mid_point_index = 0;
}

// Has to run before the row is decoded, since the snapshot must describe the row's start.
void record_mid_point_if_due(JpegInfo& ji) {
  DecInfo& info = *ji.dec_info;
  const int count = std::min<int>(info.mid_point_count, XJPEG_MAX_MID_POINTS);
  const int index = info.mid_point_index;
  // With 3 points and 40 rows the spacing is 40 / 4 = 10, so the points fall due at rows 11, 21
  // and 31. The index tests come before the division and also rule out a count of -1, which would
  // make the divisor zero.
  if (info.mid_point_state != XJPEG_MID_POINTS_RECORDING || index < 0 || index >= count ||
      info.par_resume || !can_resume(ji) ||
      ji.imcu.input_imcu_row <= (index + 1) * (ji.frame.total_imcu_rows() / (count + 1))) {
    return;
  }
  SAVE_MID_POINT(&ji);
  // The tests above make SAVE_MID_POINT write to this very slot, so null here means that the
  // allocation failed.
  if (!info.mid_points[index]) {
    info.mid_point_state = XJPEG_MID_POINTS_OFF;  // the points so far are good, and leave no gap
  } else if (++info.mid_point_index == count) {
    info.mid_point_state = XJPEG_MID_POINTS_COMPLETE;
  }
}

void SAVE_MID_POINT(JpegInfo* ji) {
  DecInfo& info = *ji->dec_info;
  const int index = info.mid_point_index;
  const bool has_slot = !info.par_resume && index >= 0 &&
                        index < std::min<int>(info.mid_point_count, XJPEG_MAX_MID_POINTS);
  // A reference to the pointer itself, so that the exchange below replaces the record's field; the
  // record then owns the new block and the old one is freed.
  MidPoint*& slot = has_slot ? info.mid_points[index] : info.par_mid_point;
  TOVEKDORV_OsFree(std::exchange(slot, make_owned<MidPoint>(capture(*ji)).release()));
}

void LOAD_MID_POINT(JpegInfo* ji) {
  // Taking the pointer out of the record first means that the block is freed on every path and
  // cannot be resumed from twice.
  const Owned<MidPoint> point(std::exchange(ji->dec_info->par_mid_point, nullptr));
  if (point) resume_at(*ji, *point);
}

uint32_t SetMidPoint(uint32_t value) { return value; }

}  // namespace xjpeg
