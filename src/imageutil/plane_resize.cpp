// The resizers for single planes, four-byte pixels and I420 images, whole or a band at a time.

#include <algorithm>
#include <cstring>

#include "imageutil/plane_resampler.h"
#include "xjpeg/imageutil.h"

namespace xjpeg {
namespace {

// The pax resizer takes no row count from its caller, so both its band buffers must hold this many
// rows, even at the bottom of the picture.
constexpr int32_t kPaxBandRows = 16;

// Some rows of a picture that is resized from one size to another.
struct Band {
  Size from;
  Size to;
  // Counted in rows of the result, not of the source. The count may reach past the last row.
  int32_t start_row;
  int32_t row_count;

  static Band whole(Size from, Size to) { return {from, to, 0, to.height}; }

  bool valid() const { return !from.empty() && !to.empty() && start_row >= 0 && row_count > 0; }

  // The rows that lie inside the picture.
  Rect window() const {
    // A band of 16 rows from row 96 of a picture 100 rows high yields 4 rows.
    return {0, start_row, to.width, std::min(row_count, to.height - start_row)};
  }

  // Bands with an even start and an even count get chroma rows that meet without overlap: start 32
  // and count 16 give chroma rows 16 to 23.
  Band chroma() const {
    return {chroma_size(from), chroma_size(to), start_row / 2, divide_up(row_count, 2)};
  }
};

// `dst` is where the band's own first row goes, not the picture's, and its rows are packed without
// padding.
template <class Sample>
void store_band(const void* src, void* dst, const Band& band) {
  if (!src || !dst || !band.valid()) return;
  ScaledPlane<Sample>::packed(src, band.from, band.to)
      .store(band.window(), rows_from(dst, band.to.width * Sample::kBytes));
}

// Whatever `dst` holds goes into the result, so a caller that wants the plain picture must clear
// it first. A byte of 200 that gains 100 ends as 44.
template <class Sample>
void add_band(const void* src, void* dst, const Band& band) {
  if (!src || !dst || !band.valid()) return;
  ScaledPlane<Sample>::packed(src, band.from, band.to)
      .add(band.window(), rows_from(dst, band.to.width * Sample::kBytes));
}

void add_i420_band(const uint8_t* src, uint8_t* dst, const Band& band) {
  const PlaneLayout in = plane_layout(XJPEG_I420, band.from);
  // Laid out for the full `row_count`, so the chroma planes keep their place in the buffer even
  // when the picture ends inside the band.
  const PlaneLayout out = plane_layout(XJPEG_I420, {band.to.width, band.row_count});
  for (int p = 0; p < in.count; ++p) {
    add_band<OneByte>(src + in.planes[p].offset, dst + out.planes[p].offset,
                      p == 0 ? band : band.chroma());
  }
}

// The chroma rule of zem_resize_yuv420, which takes every two rows as one of twice the length, in
// the source and in the result alike. A plane that cannot be paired up keeps its own grid.
template <class RowAt>
void resize_paired_chroma(const uint8_t* src, Size luma_from, Size luma_to, RowAt row_at) {
  const Size from = chroma_size(luma_from);
  const Size work = chroma_size(working_size(luma_to));
  const Size to = chroma_size(luma_to);
  // Only the source can fail to pair up: the working sides are multiples of 4, which leaves `work`
  // even both ways.
  if (luma_from.width % 2 != 0 || from.height % 2 != 0) {
    ScaledPlane<OneByte>::packed(src, from, work).store({0, 0, to.width, to.height}, row_at);
    return;
  }
  const auto pairs = ScaledPlane<OneByte>::packed(src, {2 * from.width, from.height / 2},
                                                  {2 * work.width, work.height / 2});
  // Side 0 fills the even result rows from the left half of each long row, side 1 the odd ones
  // from the right half. With 119 chroma rows wanted, they store 60 and 59.
  for (const int32_t side : {0, 1}) {
    pairs.store({side * work.width, 0, to.width, divide_up(to.height - side, 2)},
                [&](int32_t n) { return row_at(2 * n + side); });
  }
}

void resize_i420_into_rows(const uint8_t* src, uint8_t* const* dst_rows, Size from, Size to) {
  const Size work = working_size(to);
  if (from.empty() || work.empty()) return;
  const PlaneLayout in = plane_layout(XJPEG_I420, from);
  const PlaneLayout out = plane_layout(XJPEG_I420, to);
  size_t rows_above = 0;
  for (int p = 0; p < out.count; ++p) {
    const Plane& plane = out.planes[p];
    const auto row_at = [&](int32_t n) {
      // With nothing to crop, `dst_rows[0]` must head one buffer for the whole frame, and no other
      // entry is read. Otherwise each row has its own pointer, plane after plane: for 318x238 the
      // luma takes entries 0 to 237, and the chroma planes start at 238 and 357.
      return work == to ? dst_rows[0] + plane.offset + n * plane.stride : dst_rows[rows_above + n];
    };
    if (p == 0) {
      ScaledPlane<OneByte>::packed(src, from, work).store({0, 0, to.width, to.height}, row_at);
    } else {
      resize_paired_chroma(src + in.planes[p].offset, from, to, row_at);
    }
    rows_above += plane.rows;
  }
}

}  // namespace
}  // namespace xjpeg

using namespace xjpeg;

void zem_resize_alpha_image(const uint8_t* src, uint8_t* dst, int32_t src_width, int32_t src_height,
                            int32_t dst_width, int32_t dst_height) {
  store_band<OneByte>(src, dst, Band::whole({src_width, src_height}, {dst_width, dst_height}));
}

// Each sample is quartered as one 16-bit number and loses its two lowest bits, so four samples of
// 65535 give 65532.
void zem_resize_alpha_channel(const uint16_t* src, uint16_t* dst, int32_t src_width,
                              int32_t src_height, int32_t dst_width, int32_t dst_height) {
  store_band<SixteenBits>(src, dst, Band::whole({src_width, src_height}, {dst_width, dst_height}));
}

// Adds to `dst`, with each of the four channels wrapping on its own.
void zem_resize_rgba8888(const uint8_t* src, uint8_t* dst, int32_t src_width, int32_t src_height,
                         int32_t dst_width, int32_t dst_height) {
  add_band<FourBytes>(src, dst, Band::whole({src_width, src_height}, {dst_width, dst_height}));
}

void zem_resize_alpha_mcu_scaler(const uint8_t* src, uint8_t* dst, int32_t src_width,
                                 int32_t src_height, int32_t dst_width, int32_t dst_height,
                                 int32_t start_row, int32_t row_count) {
  add_band<OneByte>(src, dst,
                    {{src_width, src_height}, {dst_width, dst_height}, start_row, row_count});
}

void zem_resize_mcu_scaler(const uint8_t* src, const uint8_t* src_alpha, uint8_t* dst_band,
                           uint8_t* dst_alpha_band, int32_t src_width, int32_t src_height,
                           int32_t dst_width, int32_t dst_height, int32_t start_row,
                           int32_t row_count) {
  const Band band{{src_width, src_height}, {dst_width, dst_height}, start_row, row_count};
  // Tested here because add_i420_band offsets its pointers before add_band checks them, and so
  // that neither output is touched when the other is missing.
  if (!src || !src_alpha || !dst_band || !dst_alpha_band || !band.valid()) return;
  add_i420_band(src, dst_band, band);
  add_band<OneByte>(src_alpha, dst_alpha_band, band);
}

void zem_resize_pax_scaler(const uint8_t* src, const uint16_t* src_alpha, uint8_t* dst_band,
                           uint16_t* dst_alpha_band, int32_t src_width, int32_t src_height,
                           int32_t dst_width, int32_t dst_height, int32_t start_row) {
  const Band band{{src_width, src_height}, {dst_width, dst_height}, start_row, kPaxBandRows};
  if (!src || !src_alpha || !dst_band || !dst_alpha_band || !band.valid()) return;
  // Has to precede add_i420_band, which adds to these bytes, and follow the check above, which
  // ensures a positive width.
  std::memset(dst_band, 0, buffer_bytes(XJPEG_I420, {dst_width, kPaxBandRows}));
  // The alpha is stored, not added, so this matters for rows below the picture, which stay zero.
  std::memset(dst_alpha_band, 0, sizeof(uint16_t) * kPaxBandRows * dst_width);
  add_i420_band(src, dst_band, band);
  store_band<SixteenBits>(src_alpha, dst_alpha_band, band);
}

void zem_resize_yuv420(uint8_t* const* src, uint8_t* const* dst_rows, int32_t src_width,
                       int32_t src_height, int32_t dst_width, int32_t dst_height) {
  // Only `src[0]` is read; it must point to a whole I420 frame with its planes packed one after
  // another.
  if (!src || !src[0] || !dst_rows || !dst_rows[0]) return;
  resize_i420_into_rows(src[0], dst_rows, {src_width, src_height}, {dst_width, dst_height});
}
