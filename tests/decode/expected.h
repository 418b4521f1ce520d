// What a decode should give, worked out from libjpeg-turbo's decode and plain formulas.
#pragma once

#include "support/decoding.h"

namespace xjpeg::testing {

// The RGBA picture of a file of any colour space; empty when libjpeg-turbo refuses it or warns.
Picture expected_rgba(const Bytes& jpeg, FixtureColor color);

// Each output pixel is the mean of the source pixels under it.
Picture box_filtered(const Picture& picture, Size size);

Picture rotated(const Picture& picture, Rotation rotation);

// Such a frame's luma is coarser than the scale, and so than the box filter.
inline bool has_coarse_luma(const JpegOptions& options) {
  return options.sampling[0].h < options.sampling[1].h;
}

}  // namespace xjpeg::testing
