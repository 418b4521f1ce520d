// Owned arrays of sample rows.
#pragma once

#include "decoder/state/main_buffer.h"
#include "pixel/geometry.h"

namespace xjpeg {

// Replaces the array by one of DORVJ_AllocSampleArry.
[[nodiscard]] bool allocate_samples(SampleArray& array, Size size);

}  // namespace xjpeg
