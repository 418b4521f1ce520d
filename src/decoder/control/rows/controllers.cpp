/*
 * Moves a picture through one strip buffer: process_strip has a row decoder fill it when it is
 * empty and lets the output stage take rows from it. The controllers differ in the row decoder
 * that they pass, choose_controller picks among them, and drive_rows repeats the calls. Progress
 * is kept in imcu.input_imcu_row for decoding and in MainBuffer::output_scanline for output.
 */
#include "decoder/control/rows/controllers.h"

#include <algorithm>

#include "decoder/control/rows/partial_rows.h"
#include "decoder/control/rows/progressive_rows.h"
#include "decoder/control/rows/region_rows.h"
#include "decoder/control/rows/row_decoders.h"
#include "decoder/frontend/dec_record.h"

namespace xjpeg {
namespace {

// Only for a strip that is `shown` is `decode` sure to store samples.
DecodeStatus fill_strip(JpegInfo& ji, IMcuRowDecoder decode, bool shown) {
  if (!may_go_on(ji)) return DecodeStatus::kError;
  if (ji.before_strip) ji.before_strip(&ji);

  MainBuffer& strip = ji.main_buffer;
  std::array<SampleRows, kMaxComponents> lists;
  std::ranges::transform(strip.buffer, lists.begin(), &SampleArray::get);
  // Taken before decoding, which may move input_imcu_row on to the next strip.
  const int top = strip_top(ji);
  // Once a strip without data has been filled, the following ones can reuse its samples. One that
  // lies above the needed rows does not count, since needed_columns is empty there and nothing is
  // stored.
  const bool turns_blank = shown && !has_data(ji) && needed_columns(ji).end != 0;
  const DecodeStatus status = decode(&ji, lists.data());
  // Set only after the decode: needed_columns is empty for a blank strip, so setting it earlier
  // would leave this one unfilled.
  strip.blank |= turns_blank;
  if (status == DecodeStatus::kBadData || status == DecodeStatus::kError)
    return DecodeStatus::kError;
  strip.first_row = strip.output_scanline = top;
  // The last strip may be cut short: with a height of 100 and strips of 16, the one at row 96 ends
  // at 100, not 112.
  strip.end_row = std::min(top + strip.strip_height, ji.geometry.scaled.height);
  return status;
}

// A limit at or past the wanted height is no pause; such a pass runs until is_finished.
bool is_paused(const JpegInfo& ji) {
  const OutputState& output = ji.output;
  return output.rows_written >= output.row_limit && output.row_limit < ji.geometry.wanted.height;
}

// Such a scan can be turned into samples block by block, as a sequential one is.
bool needs_only_first_scan(const JpegInfo& ji) {
  // The one scan must carry the DC terms of all components, because no other scan could supply a
  // missing one.
  return ji.geometry.scale.dc_only() && ji.scans.scan_count == 1 && ji.scan.header.codes_dc() &&
         ji.scan.header.comps_in_scan == ji.frame.num_components && !ji.options.partial &&
         ji.region.role != RegionRole::kChild;
}

}  // namespace

bool may_go_on(const JpegInfo& ji) {
  DecInfo* info = ji.dec_info;
  return !info->check_fn || info->check_fn(info, ji.output.rows_written);
}

bool is_finished(const JpegInfo& ji) {
  return ji.main_buffer.output_scanline >= ji.geometry.needed.bottom();
}

// The row is set first because strip_top reads it. Equal row marks leave the strip empty, so the
// next process_strip decodes, and clearing `blank` makes that decode store samples again.
void jump_to_imcu_row(JpegInfo& ji, int imcu_row) {
  ji.imcu.input_imcu_row = imcu_row;
  MainBuffer& strip = ji.main_buffer;
  strip.first_row = strip.end_row = strip.output_scanline = strip_top(ji);
  strip.blank = false;
}

DecodeStatus process_strip(JpegInfo& ji, IMcuRowDecoder decode, uint32_t* out_row_ctr,
                           uint32_t out_rows_avail, decltype(DORVJ_SetupUpsample) output) {
  if (is_finished(ji)) return DecodeStatus::kEnd;
  DecodeStatus status = DecodeStatus::kAgain;
  // Only DORVJ_SetupUpsample shows the strip; with another output its samples may not be stored,
  // so it must not be marked blank.
  if (ji.main_buffer.empty()) status = fill_strip(ji, decode, output == DORVJ_SetupUpsample);
  if (status == DecodeStatus::kError) return status;
  output(&ji, nullptr, out_row_ctr, out_rows_avail);
  // While rows are left in the strip, even a kEnd from the decoder is reported as kAgain, so that
  // the caller comes back for them.
  return ji.main_buffer.empty() ? status : DecodeStatus::kAgain;
}

DecodeStatus DORVJ_ProcessData(JpegInfo* ji, uint8_t**, uint32_t* counter, uint32_t avail) {
  return process_strip(*ji, DORVJ_DecodeSingleiMcu, counter, avail);
}

DecodeStatus DORVJ_ProcessDataPartial(JpegInfo* ji, uint8_t**, uint32_t* counter, uint32_t avail) {
  return process_strip(*ji, DORVJ_PartialDecodeSingleiMcu, counter, avail);
}

DecodeStatus DORVJ_ProcessDataRegion(JpegInfo* ji, uint8_t**, uint32_t* counter, uint32_t avail) {
  return process_strip(*ji, DORVJ_RegionDecodeSingleiMcu, counter, avail);
}

DecodeStatus DORVJ_ProcessData_resize(JpegInfo* ji, uint8_t**, uint32_t* counter, uint32_t avail) {
  IMcuRowDecoder* decode = DORVJ_DecodeSingleiMcu_resize;
  if (ji->options.partial) decode = DORVJ_PartialDecodeSingleiMcu_resize;
  if (ji->region.role == RegionRole::kChild) decode = DORVJ_RegionDecodeSingleiMcu_resize;
  return process_strip(*ji, decode, counter, avail,
                       ji->options.no_output ? DORVJ_SkipRowUpsample : DORVJ_SetupUpsample);
}

DecodeStatus DORVJ_ProgProcessData(JpegInfo* ji, uint8_t**, uint32_t* counter, uint32_t avail) {
  return process_strip(*ji, DORVJ_ProgDecodeSingleiMcu, counter, avail);
}

DecodeStatus DORVJ_ProgProcessData_resize(JpegInfo* ji, uint8_t**, uint32_t* counter,
                                          uint32_t avail) {
  return process_strip(*ji, DORVJ_ProgDecodeSingleiMcu, counter, avail);
}

bool replays_scans(const JpegInfo& ji) {
  return ji.frame.progressive() && !needs_only_first_scan(ji);
}

// Progressive passes are sorted out first, so a region child of a progressive frame gets a
// progressive controller too. One that needs only its first scan is at a reduced scale and falls
// through to DORVJ_ProcessData_resize.
RowController* choose_controller(const JpegInfo& ji) {
  const bool reduced = ji.geometry.scale.scale_code != kFullScale;
  if (replays_scans(ji)) return reduced ? DORVJ_ProgProcessData_resize : DORVJ_ProgProcessData;
  if (reduced) return DORVJ_ProcessData_resize;
  if (ji.region.role == RegionRole::kChild) return DORVJ_ProcessDataRegion;
  return ji.options.partial ? DORVJ_ProcessDataPartial : DORVJ_ProcessData;
}

DecodeStatus drive_rows(JpegInfo& ji, RowController controller, int end_row) {
  const MainBuffer& strip = ji.main_buffer;
  DecodeStatus status = DecodeStatus::kAgain;
  while (status != DecodeStatus::kError && !is_finished(ji) && !is_paused(ji) &&
         strip.output_scanline < end_row) {
    if (is_cancelled(*ji.dec_info)) return DecodeStatus::kError;
    uint32_t rows = 0;
    // The loop condition keeps the difference above 0. With `end_row` 100 and strips of 16, the
    // call at row 96 asks for 4 rows.
    status = controller(&ji, nullptr, &rows,
                        std::min(strip.strip_height, end_row - strip.output_scanline));
  }
  return status;
}

DecodeStatus decode_all_rows(JpegInfo& ji) { return drive_rows(ji, choose_controller(ji)); }

}  // namespace xjpeg
