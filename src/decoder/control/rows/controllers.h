// The row controllers: they keep the strip filled and hand its rows to the output stage.
#pragma once

#include <cstdint>

#include "decoder/control/rows/mcu_walk.h"
#include "decoder/output/output_stage.h"
#include "xjpeg/api.h"

namespace xjpeg {

// Decodes the next strip if the last is used up, then hands out rows until *out_row_ctr reaches
// `out_rows_avail`. Returns kError on bad data or when the progress check says so; the row
// decoder's kRowDone or kEnd when one call both decoded a strip and used it up; kEnd when there is
// nothing left to do; else kAgain. `out_rows` is not read.
using RowController = DecodeStatus(JpegInfo* ji, uint8_t** out_rows, uint32_t* out_row_ctr,
                                   uint32_t out_rows_avail);

// Sequential frames at full size: whole, a rectangle, a region child.
XJPEG_API RowController DORVJ_ProcessData;
XJPEG_API RowController DORVJ_ProcessDataPartial;
XJPEG_API RowController DORVJ_ProcessDataRegion;

// All three at a reduced scale; also a whole progressive frame whose first scan is enough for 1/8.
XJPEG_API RowController DORVJ_ProcessData_resize;

// Progressive frames, at full size and reduced.
XJPEG_API RowController DORVJ_ProgProcessData;
XJPEG_API RowController DORVJ_ProgProcessData_resize;

// What they all are: `decode` fills the strip and `output` empties it.
DecodeStatus process_strip(JpegInfo& ji, IMcuRowDecoder decode, uint32_t* out_row_ctr,
                           uint32_t out_rows_avail,
                           decltype(DORVJ_SetupUpsample) output = DORVJ_SetupUpsample);

// Runs the record's progress check; false when the decode is to stop.
bool may_go_on(const JpegInfo& ji);

// Whether the pass gathers coefficients from its scans: any progressive one but a whole picture at
// 1/8 whose first scan is enough.
bool replays_scans(const JpegInfo& ji);

// The controller for a pass whose scans are all kept.
RowController* choose_controller(const JpegInfo& ji);

// Makes `imcu_row`, the first of a strip, the next to be decoded.
void jump_to_imcu_row(JpegInfo& ji, int imcu_row);

// Whether every row that the output needs has been handed out.
bool is_finished(const JpegInfo& ji);

// Calls the controller until the pass is finished, the output stage pauses at its row limit or
// MainBuffer::output_scanline reaches `end_row`. Returns its last result, or kError when cancelled.
DecodeStatus drive_rows(JpegInfo& ji, RowController controller, int end_row = INT32_MAX);

// Drives the pass's own controller to the end.
DecodeStatus decode_all_rows(JpegInfo& ji);

}  // namespace xjpeg
