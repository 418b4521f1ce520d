// Finds the planes of the picture that a RawInfo describes.
#pragma once

#include "encoder/state.h"
#include "pixel/format.h"

namespace xjpeg::enc {

// Only the low byte of the field counts.
inline PixelFormat input_format(const RawInfo& raw) { return static_cast<uint8_t>(raw.format); }

// The record of a band points at the whole frame for YUV, but at its own rows for RGB and grey.
constexpr bool band_spans_frame(PixelFormat format) {
  return !is_rgb(format) && format != XJPEG_GRAY8;
}

// The sampling factors with which the format's fetcher delivers a component.
constexpr Size native_sampling(PixelFormat format, int component) {
  const ChromaShift shift = chroma_shift(is_rgb(format) ? XJPEG_I420 : format);
  return component == 0 ? Size{1 << shift.x, 1 << shift.y} : Size{1, 1};
}

// Whether every plane of the record's format is given, in `pixels` or apart.
bool has_pixels(const RawInfo& raw);

// Where row `first_row` lies in each plane of a frame of `frame_height` rows; null without pixels.
EncInput locate_planes(const RawInfo& raw, int32_t frame_height, uint32_t first_row);

}  // namespace xjpeg::enc
