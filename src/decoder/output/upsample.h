// Brings subsampled components to full resolution by replication.
#pragma once

#include <array>
#include <type_traits>

#include "decoder/state/jpeg_info.h"
#include "xjpeg/api.h"

namespace xjpeg {

// One row of each component, from column 0 of the strip.
using ComponentRows = std::array<const uint8_t*, kMaxComponents>;

// Settles each component's factors and method from its block transform. False when a factor is not
// a whole number.
[[nodiscard]] bool choose_upsample_methods(JpegInfo& ji);
[[nodiscard]] bool allocate_upsampler(JpegInfo& ji);

// Row MainBuffer::output_scanline at full resolution. Row groups that nobody asks for cost nothing.
ComponentRows upsampled_row(JpegInfo& ji);

using UpsampleMethod = std::remove_pointer_t<UpsampleFn>;
XJPEG_API UpsampleMethod DORVJ_DoFullsizeUpsample;
XJPEG_API UpsampleMethod DORVJ_DoH2V1Upsample;
XJPEG_API UpsampleMethod DORVJ_DoH2V2Upsample;
XJPEG_API UpsampleMethod __DORVJ_DoH2V2Upsample;  // the same, at 1/8 and below
XJPEG_API UpsampleMethod DORVJ_DoIntegralUpsample;

}  // namespace xjpeg
