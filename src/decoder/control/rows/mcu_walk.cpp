/*
 * Does the bookkeeping for the walk over an iMCU row: which strip it belongs to, which MCU columns
 * matter, where a region child enters, and whether a failure can be passed over. Nearly everything
 * is worked out from imcu.input_imcu_row, which finish_imcu_row moves on, so questions about a row
 * must be asked before that.
 */
#include "decoder/control/rows/mcu_walk.h"

#include <span>

#include "decoder/entropy/restart.h"

namespace xjpeg {
namespace {

// Rows of the picture, not of the scaled output, so that a file cut short gets the same verdict
// at every size.
constexpr int kToleratedRows = 15;

int strip_height(const JpegInfo& ji) {
  return ji.frame.max_v_samp * ji.geometry.scale.block_samples();
}

}  // namespace

void DORVJ_SetupiMcu(JpegInfo* ji) {
  const int per_imcu = ji->scan.mcus_per_imcu.height;
  // A scan can end inside an iMCU row: with 5 MCU rows, two to an iMCU row, iMCU row 2 has only
  // one.
  ji->imcu.mcu_rows = std::min(per_imcu, ji->scan.mcus.height - ji->imcu.input_imcu_row * per_imcu);
}

uint32_t DORVJ_GetMcuSampleWidth(JpegInfo* ji) {
  const int mcus = ji->region.role == RegionRole::kChild ? ji->scan.mcus_per_imcu.width : 1;
  return ji->frame.mcu_width_px() / mcus;
}

int strip_top(const JpegInfo& ji) {
  // Dividing first gives the rows of a strip the same top: with two pooled blocks, rows 4 and 5
  // both belong to strip 2.
  return ji.imcu.input_imcu_row / ji.geometry.scale.pooled_blocks() * strip_height(ji);
}

int map_entry_column(JpegInfo& ji) {
  const int left =
      ji.main_buffer.first_cell * ji.geometry.scale.pooled_blocks() * ji.frame.mcu_width_px();
  // Rounds down to a column that has an entry: for column 5 and an interval of 4 the child enters
  // at 4 and passes the columns up to 5.
  return round_down(left / static_cast<int>(DORVJ_GetMcuSampleWidth(&ji)), ji.region.map_interval);
}

DecodeStatus finish_imcu_row(JpegInfo& ji, DecodeStatus status) {
  if (status != DecodeStatus::kRowDone) return status;
  return ++ji.imcu.input_imcu_row < ji.frame.total_imcu_rows() ? status : DecodeStatus::kEnd;
}

bool continues_strip(const JpegInfo& ji) {
  const int row = ji.imcu.input_imcu_row;
  return row % ji.geometry.scale.pooled_blocks() != 0 && row < ji.frame.total_imcu_rows();
}

ColumnRange needed_columns(const JpegInfo& ji) {
  if (ji.options.no_output || strip_top(ji) + strip_height(ji) <= ji.geometry.needed.y) return {};
  const MainBuffer& strip = ji.main_buffer;
  if (strip.blank) return {};
  const int per_cell = ji.scan.mcus_per_imcu.width * ji.geometry.scale.pooled_blocks();
  // The strip's cells can reach past the scan. With 4 MCUs per cell, cells 3 and 4 span columns 12
  // to 20, cut to 18 in a scan that wide.
  return {strip.first_cell * per_cell,
          std::min(ji.scan.mcus.width, (strip.first_cell + strip.cell_count) * per_cell)};
}

// The frame rows that the rows of the scaled picture above `scaled_row` are made from.
int frame_rows_above(const JpegInfo& ji, int scaled_row) {
  const Scale scale = ji.geometry.scale;
  // At half size a block gives 4 rows, so 10 scaled rows come from 80 / 4 = 20 frame rows.
  const int64_t rows = int64_t{scaled_row} * kBlockSide * scale.pooled_blocks();
  return static_cast<int>(
      std::min<int64_t>(ji.frame.size.height, divide_up(rows, scale.block_samples())));
}

bool tolerates_failure(const JpegInfo& ji) {
  const int failed_at = ji.imcu.input_imcu_row * ji.frame.mcu_height_px();
  // With 1080 rows and MCUs of 16, a failure in iMCU row 67 loses 8 rows and is tolerated; one in
  // row 66 loses 24 and is not. A failed input is not tolerated at any row.
  return !ji.entropy.input_failed &&
         frame_rows_above(ji, ji.geometry.source.bottom()) - failed_at <= kToleratedRows;
}

bool begin_mcu_row_and_map(JpegInfo& ji, int row) {
  iMcuState& imcu = ji.imcu;
  imcu.passed_end = 0;
  const RegionMaps* maps = ji.region.maps;
  imcu.map_row = maps ? &(*maps)[imcu.first_snapshot + row]->rows[imcu.input_imcu_row] : nullptr;
  // Entries that exist are kept, so a row is allocated once.
  if (!imcu.map_row || imcu.map_row->entries || ji.region.role != RegionRole::kNone) return true;

  // One entry per interval, the last perhaps partly used: 10 columns at an interval of 4 take 3.
  const size_t columns = divide_up(ji.scan.mcus.width, ji.region.map_interval);
  imcu.map_row->entries =
      static_cast<RegionMapEntry*>(TOVEKDORV_OsMalloc(columns * sizeof(RegionMapEntry)));
  return imcu.map_row->entries;
}

// A region child's entropy state may be left over from another scan.
bool end_scan_row(JpegInfo& ji) {
  if (ji.region.role != RegionRole::kChild && is_exhausted(ji)) {
    // The current row still counts as having data; the minimum keeps the earliest end.
    ji.scan.empty_from = std::min(ji.scan.empty_from, ji.imcu.input_imcu_row + 1);
  }
  return !ji.entropy.input_failed;
}

bool has_data(const JpegInfo& ji) {
  const int row = ji.imcu.input_imcu_row;
  // A single scan is worked on in ji.scan itself; with several, for_each_scan saves each one's
  // state back to the list.
  if (ji.scans.scan_count <= 1) return row < ji.scan.empty_from;
  return std::ranges::any_of(std::span(ji.scans.scan_info).first(ji.scans.scan_count),
                             [&](const Owned<ScanInfo>& scan) {
                               return adds_to_picture(ji, *scan) && row < scan->empty_from;
                             });
}

}  // namespace xjpeg
