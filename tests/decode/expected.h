// What a decode should give, worked out from libjpeg-turbo's decode and plain formulas.
#pragma once

#include "support/decoding.h"

namespace xjpeg::testing {

// The RGBA picture of a file of any colour space; empty when libjpeg-turbo refuses it or warns.
Picture expected_rgba(const Bytes& jpeg, FixtureColor color);

// Each output pixel is the mean of the source pixels under it.
Picture box_filtered(const Picture& picture, Size size);

Picture rotated(const Picture& picture, Rotation rotation);

}  // namespace xjpeg::testing
