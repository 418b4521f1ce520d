// From what the caller asks for to the size, scale and place of the output.
#pragma once

#include <optional>

#include "decoder/output/output_stage.h"
#include "decoder/state/jpeg_info.h"

namespace xjpeg {

// The size at 1/sample_size, to the nearest pixel and never empty.
Size sampled_size(Size image, int32_t sample_size);

// The geometry of a pass for a buffer of `request` pixels, where a side of 0 stands for the frame's
// at the record's sample size. Nothing when the frame is empty or the record's rectangle misses the
// picture.
std::optional<OutputGeometry> plan_geometry(const JpegInfo& ji, Size request);

// Narrows the pass to `wanted`, a rectangle of OutputGeometry::output that is not empty.
void select_output(OutputGeometry& geometry, Rect wanted);

// Where the pass's pixels lie in the caller's buffer.
Placement plan_placement(const JpegInfo& ji, uint8_t* buffer);

}  // namespace xjpeg
