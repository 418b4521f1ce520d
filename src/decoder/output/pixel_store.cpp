// The layouts of the output formats, and the rotation of the RGB ones.
#include "decoder/output/pixel_store.h"

#include <algorithm>
#include <cstring>

#include "decoder/output/output_stage.h"
#include "decoder/output/sample_array.h"
#include "kernels/cpu.h"
#include "kernels/decode/turn.h"
#include "pixel/color.h"
#include "pixel/format.h"

namespace xjpeg {
namespace {

// A quarter turn makes each row a column. Gathering this many first turns a store of one pixel to
// a cache line into stores of whole lines.
constexpr int kBandRows = 32;

// The AVX2 colour kernels write past the cache when a row starts on a 32-byte boundary. The band is
// read again at once, so its rows start beside one.
constexpr int kBandSkew = kVectorBytes / 2;

uint8_t* band_row(const PixelStore& store, int index) {
  return &store.band[kBandSkew + index * store.band_stride];
}

int band_capacity(const OutputGeometry& geometry) {
  return geometry.quarter_turn() ? std::min(kBandRows, geometry.wanted.height) : 1;
}

// Counts the next row; false when the picture has no room for it.
bool begin_row(OutputState& output) {
  ++output.rows_written;
  return output.store.next_row < output.store.size.height;
}

// `convert(pixels)` writes a row of an RGB format, from left to right.
template <class Convert>
void store_pixels(JpegInfo& ji, Convert convert) {
  PixelStore& store = ji.output.store;
  if (!begin_row(ji.output)) return;
  const int row = store.next_row++;
  if (ji.geometry.rotation == XJPEG_ROTATE_0) return convert(store.planes[0].row(row));
  convert(band_row(store, store.band_rows));
  if (++store.band_rows == band_capacity(ji.geometry)) flush_store(ji);
}

// The loops below take every Step-th chroma sample.
template <int Step>
XJPEG_INLINE void pick(const uint8_t* __restrict from, uint8_t* __restrict to, size_t count) {
  for (size_t i = 0; i < count; ++i) to[i] = from[Step * i];
}

template <int Step>
XJPEG_INLINE void interleave(const uint8_t* __restrict first, const uint8_t* __restrict second,
                             uint8_t* __restrict to, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    to[2 * i] = first[Step * i];
    to[2 * i + 1] = second[Step * i];
  }
}

template <int Step>
XJPEG_INLINE void pack_yuyv(const uint8_t* __restrict y, const uint8_t* __restrict cb,
                            const uint8_t* __restrict cr, uint8_t* __restrict to, size_t width) {
  const auto put = [&](size_t pair, uint8_t second_luma) {
    to[4 * pair] = y[2 * pair];
    to[4 * pair + 1] = cb[Step * pair];
    to[4 * pair + 2] = second_luma;
    to[4 * pair + 3] = cr[Step * pair];
  };
  for (size_t pair = 0; pair < width / 2; ++pair) put(pair, y[2 * pair + 1]);
  if (width % 2) put(width / 2, y[width - 1]);
}

// Subsampled chroma is that of the first pixel of a pair, and of one row of a pair.
template <int Step>
void store_planes(PixelStore& store, PixelFormat format, const YccRow& row) {
  const int index = store.next_row++;
  const uint8_t* y = row.y + row.first;
  const uint8_t* cb = row.cb + (row.first >> row.chroma_shift);
  const uint8_t* cr = row.cr + (row.first >> row.chroma_shift);
  uint8_t* luma = store.planes[0].row(index);
  if (format == XJPEG_YUYV) return vectorized<pack_yuyv<Step>>(y, cb, cr, luma, row.width);

  std::memcpy(luma, y, row.width);
  const ChromaShift shift = chroma_shift(format);
  if (format == XJPEG_GRAY8 || ((index ^ store.chroma_phase) & shift.y)) return;
  const int count = (row.width + shift.x) >> shift.x;
  uint8_t* chroma = store.planes[1].row(index >> shift.y);
  if (format == XJPEG_NV21) return vectorized<interleave<Step>>(cr, cb, chroma, count);
  if (format == XJPEG_NV12) return vectorized<interleave<Step>>(cb, cr, chroma, count);
  vectorized<pick<Step>>(cb, chroma, count);
  vectorized<pick<Step>>(cr, store.planes[2].row(index >> shift.y), count);
}

XJPEG_INLINE void convert_to_ycc(const uint8_t* __restrict r, const uint8_t* __restrict g,
                                 const uint8_t* __restrict b, uint8_t* __restrict y,
                                 uint8_t* __restrict cb, uint8_t* __restrict cr, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const Ycc pixel = rgb_to_ycc_truncated({r[i], g[i], b[i]});
    y[i] = pixel.y;
    cb[i] = pixel.cb;
    cr[i] = pixel.cr;
  }
}

// Bytes from the start of a row of the plane to the picture. A row may hold more than 2^31 bytes.
int64_t left_margin(PixelFormat format, int plane, const Placement& placement) {
  const Rect& picture = placement.picture;
  if (is_rgb(format)) return int64_t{picture.x} * rgb_pixel_bytes(format);
  if (format == XJPEG_YUYV) {
    // A picture starts with a whole pair of pixels: the next one, if there is room for that.
    const int spare = divide_up(placement.buffer_size.width, 2) - divide_up(picture.width, 2);
    return int64_t{4} * std::min(divide_up(picture.x, 2), spare);
  }
  if (plane == 0) return picture.x;
  return int64_t{picture.x >> chroma_shift(format).x} * (is_semi_planar(format) ? 2 : 1);
}

}  // namespace

bool is_output_format(PixelFormat format) {
  return buffer_bytes(format, {1, 1}) != 0 && format != XJPEG_RGB888 && format != XJPEG_RGB565A8;
}

bool allocate_store(JpegInfo& ji) {
  PixelStore& store = ji.output.store;
  const PixelFormat format = ji.output.out_format;
  const int width = ji.geometry.wanted.width;
  store.band_rows = 0;
  if (!is_rgb(format)) {
    return ji.frame.color_space == JpegColorSpace::kYcbcr ||
           allocate_samples(store.ycc, {width, 3});
  }
  if (ji.geometry.rotation == XJPEG_ROTATE_0) return true;
  // An odd number of cache lines, so that the rows do not compete for the same few cache sets. A
  // stretched row may hold more than 2^31 bytes; where a pointer has 32 bits, the band cannot then
  // be allocated, and the stride that does not fit is never used.
  const int64_t row_bytes = int64_t{width} * rgb_pixel_bytes(format);
  const int64_t stride = (divide_up(row_bytes, kCacheLineBytes) | 1) * kCacheLineBytes;
  store.band_stride = static_cast<ptrdiff_t>(stride);
  return store.band.allocate(kBandSkew + stride * band_capacity(ji.geometry));
}

void place_output(JpegInfo& ji, const Placement& placement) {
  flush_store(ji);
  PixelStore& store = ji.output.store;
  const PixelFormat format = ji.output.out_format;
  const Size size = placement.picture.size();
  store.size = ji.geometry.quarter_turn() ? size.transposed() : size;
  store.next_row = placement.next_row;
  store.chroma_phase = placement.chroma_phase;
  if (!placement.buffer) store.size = {};

  const PlaneLayout layout = plane_layout(format, placement.buffer_size);
  for (int i = 0; placement.buffer && i < layout.count; ++i) {
    const Plane& plane = layout.planes[i];
    const int top = i == 0 ? placement.picture.y : placement.picture.y >> chroma_shift(format).y;
    const uint64_t corner = plane.offset + top * plane.stride + left_margin(format, i, placement);
    store.planes[i] = {placement.buffer + corner, static_cast<ptrdiff_t>(plane.stride)};
  }
}

void store_ycc(JpegInfo& ji, PixelFormat format, const YccRow& row) {
  if (is_rgb(format)) {
    return store_pixels(ji, [&](uint8_t* pixels) { ycc_to_pixels(format, row, pixels); });
  }
  if (!begin_row(ji.output)) return;
  if (chroma_shift(format).x > row.chroma_shift) {
    return store_planes<2>(ji.output.store, format, row);
  }
  store_planes<1>(ji.output.store, format, row);
}

// A pair goes to the picture, or to the band of a turned picture, in one call where both rows fit.
void store_ycc_pair(JpegInfo& ji, PixelFormat format, const YccRow& row, const uint8_t* y_next) {
  PixelStore& store = ji.output.store;
  const bool turned = ji.geometry.rotation != XJPEG_ROTATE_0;
  const int band_rows = band_capacity(ji.geometry);
  if (is_rgb(format) && store.next_row + 2 <= store.size.height &&
      (!turned || store.band_rows + 2 <= band_rows)) {
    ji.output.rows_written += 2;
    const int first = store.next_row;
    store.next_row += 2;
    if (!turned) {
      return ycc_to_pixel_pair(format, row, y_next, store.planes[0].row(first),
                               store.planes[0].row(first + 1));
    }
    ycc_to_pixel_pair(format, row, y_next, band_row(store, store.band_rows),
                      band_row(store, store.band_rows + 1));
    store.band_rows += 2;
    if (store.band_rows == band_rows) flush_store(ji);
    return;
  }
  store_ycc(ji, format, row);
  YccRow next = row;
  next.y = y_next;
  store_ycc(ji, format, next);
}

void store_rgb(JpegInfo& ji, const RgbRow& row) {
  const PixelFormat format = ji.output.out_format;
  if (is_rgb(format)) {
    return store_pixels(ji, [&](uint8_t* pixels) { rgb_to_pixels(format, row, pixels); });
  }
  const SampleArray& ycc = ji.output.store.ycc;
  vectorized<convert_to_ycc>(row.r, row.g, row.b, ycc[0], ycc[1], ycc[2], row.width);
  store_ycc(ji, format, {ycc[0], ycc[1], ycc[2], 0, row.width});
}

void store_gray(JpegInfo& ji, const uint8_t* row, int width) {
  const PixelFormat format = ji.output.out_format;
  if (is_rgb(format)) return store_rgb(ji, {row, row, row, width});
  const uint8_t* neutral = ji.output.store.ycc[0];  // as it was allocated
  store_ycc(ji, format, {row, neutral, neutral, 0, width});
}

void flush_store(JpegInfo& ji) {
  PixelStore& store = ji.output.store;
  const Size band{store.size.width, std::exchange(store.band_rows, 0)};
  if (band.empty()) return;
  const int bytes = rgb_pixel_bytes(ji.output.out_format);
  const OutputPlane& plane = store.planes[0];
  const int rows_above = store.next_row - band.height;
  const int rows_below = store.size.height - store.next_row;
  const uint8_t* first = band_row(store, 0);
  const uint8_t* last = band_row(store, band.height - 1);

  // A turned row of the buffer may hold more than 2^31 bytes.
  if (ji.geometry.rotation == XJPEG_ROTATE_180) {
    reverse_pixels(bytes, first, plane.row(rows_below), band.width);
  } else if (ji.geometry.rotation == XJPEG_ROTATE_90) {
    transpose_pixels(bytes, last, -store.band_stride, band,
                     plane.row(0) + ptrdiff_t{rows_below} * bytes, plane.stride);
  } else {
    transpose_pixels(bytes, first, store.band_stride, band,
                     plane.row(band.width - 1) + ptrdiff_t{rows_above} * bytes, -plane.stride);
  }
}

}  // namespace xjpeg
