// Row loops and controllers for callers that run passes on threads of their own, chiefly two passes
// that share the strips of one sequential picture between them.
#pragma once

#include <cstdint>

#include "decoder/control/rows/controllers.h"
#include "xjpeg/api.h"
#include "xjpeg/dec_info.h"

namespace xjpeg {

// Decodes strips of the whole width and counts their rows, but writes none.
XJPEG_API RowController DORVJ_ProcessDataSkipRow;

// The plain loop up to row `rows`, at full size or `scaled`. Returns the controller's last result,
// or kAgain for a progressive frame.
XJPEG_API DecodeStatus DORVJ_Decode_Dualcore_Nowait(DecInfo* info, uint32_t unused, JpegInfo* ji,
                                                    int32_t rows, uint32_t scaled);

// Passes over the iMCU rows of a strip and moves on; kEnd at once when no more are needed.
XJPEG_API IMcuRowDecoder DORVJ_SkipSingleiMcu;

// A whole strip in one call, at full size and reduced: decoded and written or, with `skip`, passed
// over. They return the row decoder's result or kError, and leave 0 in *out_row_ctr.
using StripController = DecodeStatus(JpegInfo* ji, uint8_t** out_rows, uint32_t* out_row_ctr,
                                     uint32_t out_rows_avail, uint32_t skip);
XJPEG_API StripController DORVJ_ProcessMCU;
XJPEG_API StripController DORVJ_ProcessDataMCU_resize;

// Any value in a claim table but the first two ends the decode at that row.
enum RowClaim : uint32_t { kFreeRow = 0, kClaimedRow = 1, kRefusedRow = 2 };

struct DualDecodeTask {
  JpegInfo* ji;       // this thread's own, with an input of its own
  DecInfo* dec_info;  // shared; nothing may be published in its PeerBlock at the start
  uint32_t* claims;   // shared; a RowClaim for each row of the scaled picture
  uint32_t unused;
  uint32_t scaled;
};

// The body of each of the two threads. It decodes the strips that it is first to claim; it passes
// over the others, or leaps to where the other thread has been. A resampled picture has output rows
// that come from two strips, so the thread that claims its first strip decodes it all. Returns 0.
XJPEG_API int32_t dualdecode_jpeg(DualDecodeTask* task);

}  // namespace xjpeg
