// The size of the buffer that one call of a band function writes to.
#pragma once

#include <algorithm>
#include <cstdint>

#include "pixel/format.h"

namespace xjpeg {

// The rows above and below a margin band: enough for one row of every plane.
constexpr int margin_rows(PixelFormat format) { return 1 << chroma_shift(format).y; }

// For TOVEKDORV_DecodeJPEGIter4KVR and its segments. 0 when there can be no such band.
constexpr uint64_t margin_band_bytes(PixelFormat format, int32_t width, int32_t rows) {
  const int margin = margin_rows(format);
  if (rows <= 0 || rows > INT32_MAX - 2 * margin || rows % margin != 0) return 0;
  return buffer_bytes(format, {width, rows + 2 * margin});
}

// For TOVEKDORV_DecodeJPEGIter with XJPEG_ITER_BANDS, given the call's width and height: up to the
// end of the band in the last plane. The call writes no more than `rows` rows, and none at or below
// the prepared height. Without that mode bit it takes buffer_bytes(format, size).
constexpr uint64_t plain_band_bytes(PixelFormat format, Size size, int32_t rows) {
  const PlaneLayout whole = plane_layout(format, size);
  const PlaneLayout band = plane_layout(format, {size.width, std::min(rows, size.height)});
  if (band.count == 0) return 0;
  const Plane& last = band.planes[band.count - 1];
  return whole.planes[band.count - 1].offset + last.stride * last.rows;
}

}  // namespace xjpeg
