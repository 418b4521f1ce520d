// Resume points: the state of a sequential decode at the start of an iMCU row, in 68 bytes.
#pragma once

#include <cstdint>

#include "decoder/state/jpeg_info.h"
#include "xjpeg/api.h"
#include "xjpeg/mid_point.h"

namespace xjpeg {

// Whether the pass has resume points at all: only a frame in one sequential scan does.
bool can_resume(const JpegInfo& ji);

// Whether `point` can belong to the input of this pass. It may have come from anywhere.
bool fits(const MidPoint& point, const JpegInfo& ji);

// Goes on at `point`. One that does not fit, or cannot be reached, makes the next row fail.
void resume_at(JpegInfo& ji, const MidPoint& point);

// Makes the record's next pass save its resume points, from the first slot on.
void begin_mid_points(DecInfo& info);

// Saves the next of the record's evenly spaced resume points when the pass has come to it.
void record_mid_point_if_due(JpegInfo& ji);

// Saves the state in a new block: for a parallel decode's next band in DecInfo::par_mid_point, else
// in the current slot of DecInfo::mid_points. The pointer is null when memory runs out.
XJPEG_API void SAVE_MID_POINT(JpegInfo* ji);

// Resumes at DecInfo::par_mid_point and frees it.
XJPEG_API void LOAD_MID_POINT(JpegInfo* ji);

// Returns its argument.
XJPEG_API uint32_t SetMidPoint(uint32_t value);

}  // namespace xjpeg
