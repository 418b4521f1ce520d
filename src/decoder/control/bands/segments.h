// Segments: passes whose first band lies at a resume point. Each has its own tables, buffers and
// input, so none depends on another or on the pass that it was cloned from.
#pragma once

#include <cstdint>

#include "decoder/state/jpeg_info.h"
#include "xjpeg/dec_info.h"

namespace xjpeg {

// Fills DecInfo::mid_clones for the record's resume points, from a pass that has kept no scan yet.
// False when a point does not fit the input or memory runs out.
bool create_segments(const JpegInfo& first);

// The slot of segment `number`, or null when there can be none.
JpegInfo** segment_slot(DecInfo& info, int32_t number);

// Opens the input of a clone and brings its decoder to its entry.
bool start_segment(JpegInfo& ji);

}  // namespace xjpeg
