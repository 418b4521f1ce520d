// What the output stage must produce, worked out pixel by pixel from closed formulas.
#pragma once

#include "decoder/output/output_stage.h"
#include "support/bytes.h"

namespace xjpeg::testing {

// A component of the scaled picture, at its own resolution: noise that depends on the place alone.
uint8_t sample_at(int component, int x, int y);

// The caller's buffer after the pass that `ji` is set up for; bytes outside the picture are `fill`.
Bytes expected_buffer(const JpegInfo& ji, const Placement& placement, uint8_t fill);

}  // namespace xjpeg::testing
