// Feeds the rows of a strip to the merged writer or to the row converter.
#include <algorithm>

#include "decoder/output/output_stage.h"
#include "decoder/output/pixel_store.h"

namespace xjpeg {
namespace {

// Each of these three returns the source rows that it is done with: none when it has to pause.
int skip_row(JpegInfo&) { return 1; }

// The flag is raised before the call, and the converter lowers it once it has finished with the
// source row. A walk that stops at row_limit leaves it raised, so 0 is returned and the same row
// is offered again after the pause.
int convert_row(JpegInfo& ji) {
  ji.output.row_pending = true;
  ji.output.color_converter.convert_row(&ji, nullptr, 1);
  return ji.output.row_pending ? 0 : 1;
}

int write_merged_rows(JpegInfo& ji) {
  const MainBuffer& strip = ji.main_buffer;
  const OutputState& output = ji.output;
  const Rect& wanted = ji.geometry.wanted;
  const int next_wanted = ji.geometry.source.y + wanted.y + output.rows_written;
  // Rows above the wanted rectangle or past its end count as done without being written, so the
  // strip keeps draining.
  if (strip.output_scanline < next_wanted || output.rows_written >= wanted.height) return 1;

  const int row = strip.output_scanline - strip.first_row;
  const int sharing = output.color_converter.merged_rows;
  // Stops at the end of the rows that share a chroma row: with merged_rows 2 and row 5, 2 - 5 % 2
  // gives 1, and the next call starts on an even row. The other terms keep within the strip and
  // the row limit.
  const int count = std::min({sharing - row % sharing, strip.end_row - strip.output_scanline,
                              std::min(output.row_limit, wanted.height) - output.rows_written});
  const auto& [y, cb, cr, unused] = strip.buffer;
  output.color_converter.write_merged(&ji, y[row], count == 2 ? y[row + 1] : nullptr,
                                      cb[row / sharing], cr[row / sharing], wanted.width);
  return count;
}

void take_rows(JpegInfo& ji, uint32_t& row_count, uint32_t rows_avail, int (*take)(JpegInfo&)) {
  const OutputState& output = ji.output;
  const int wanted_rows = ji.geometry.wanted.height;
  const auto at_limit = [&] {
    return output.rows_written >= std::min(output.row_limit, wanted_rows);
  };
  // Reaching the limit is a pause only while wanted rows remain. After the last one the loop goes
  // on, to use up the source rows below the rectangle.
  const auto paused = [&] { return at_limit() && output.rows_written < wanted_rows; };
  while (!ji.main_buffer.empty() && row_count < rows_avail && !paused()) {
    const int taken = take(ji);
    ji.main_buffer.output_scanline += taken;
    row_count += taken;
  }
  // Runs at a pause as well as at the end, even if this call took no rows.
  if (at_limit()) flush_store(ji);
}

}  // namespace

void DORVJ_SetupUpsample(JpegInfo* ji, uint8_t**, uint32_t* out_row_ctr, uint32_t out_rows_avail) {
  auto take = ji->output.color_converter.write_merged ? write_merged_rows : convert_row;
  // Overrides either writer, yet the scanline and the caller's row counter still advance.
  if (ji->options.scan_only || ji->options.no_output) take = skip_row;
  take_rows(*ji, *out_row_ctr, out_rows_avail, take);
}

void DORVJ_SkipRowUpsample(JpegInfo* ji, uint8_t**, uint32_t* out_row_ctr,
                           uint32_t out_rows_avail) {
  take_rows(*ji, *out_row_ctr, out_rows_avail, skip_row);
}

}  // namespace xjpeg
