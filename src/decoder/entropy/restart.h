// Restart markers (T.81 F.2.2.4 and E.2.4), and recovery when they are not as expected.
#pragma once

#include "decoder/state/jpeg_info.h"
#include "syntax/jpeg.h"
#include "xjpeg/api.h"

namespace xjpeg {

// Drops the buffered bits and passes over data up to the next marker, which it leaves unread.
// Returns 0 when the input ends first, else 1.
XJPEG_API int DORVJ_NextRestartMarker(JpegInfo* ji);

// Decides what to do about an unread marker that is not restart number `desired`. A marker that
// belongs further on stays unread, so that the intervals before it are empty. Returns 0 when the
// input ends first, else 1.
XJPEG_API int DORVJ_ResyncToRST(JpegInfo* ji, int desired);

// Begins the next restart interval. Returns 0 when the input ends first, else 1.
XJPEG_API int DORVJ_ProcessRestartMarker(JpegInfo* ji);

// Whether the scan's data has run out at a marker that no restart leads past.
bool is_exhausted(const JpegInfo& ji);

enum class RestartSkip : int { kDecode = 0, kPassedInterval = 1, kAlreadyPassed = 2 };

// Passes over a restart interval by searching for its marker, if it begins with this MCU and lies
// within iMcuState::skip_end. The state afterwards is the one that decoding it would lead to.
XJPEG_API RestartSkip DORVJ_SkipMcuUsingRST(JpegInfo* ji);

}  // namespace xjpeg
