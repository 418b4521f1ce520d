// The few pixel operations that only the natives need.
#include "bindings/jni/pixel_ops.h"

#include <cstring>

#include "pixel/color.h"
#include "pixel/format.h"

using namespace xjpeg;

namespace {

using RgbaPixel = RgbPixel<XJPEG_RGBA8888>;

// The planes' rows that belong to row `y` of an I420 picture.
template <class Byte>
struct I420Row {
  // Two luma rows share a chroma row: rows 4 and 5 both use chroma row 2.
  I420Row(Byte* picture, const PlaneLayout& layout, int y)
      : luma(picture + layout.planes[0].offset + layout.planes[0].stride * y),
        u(picture + layout.planes[1].offset + layout.planes[1].stride * (y / 2)),
        v(picture + layout.planes[2].offset + layout.planes[2].stride * (y / 2)) {}

  Byte* luma;
  Byte* u;
  Byte* v;
};

// The results fit a byte without clamping. White gives 220 * 255 >> 8 = 219, plus 16 is 235, and
// black gives 16. The chroma factors add up to 0, so any gray comes out as kNeutralChroma.
constexpr Ycc to_video_range(Rgba pixel) {
  const int r = pixel.r, g = pixel.g, b = pixel.b;
  return {static_cast<uint8_t>(((66 * r + 129 * g + 25 * b) >> 8) + 16),
          static_cast<uint8_t>(((-38 * r - 74 * g + 112 * b) >> 8) + kNeutralChroma),
          static_cast<uint8_t>(((112 * r - 94 * g - 18 * b) >> 8) + kNeutralChroma)};
}

// JFIF's factors in 16 fractional bits. Only red has a rounding term, which sets these pixels apart
// from the decoder's.
constexpr Rgba from_full_range(Ycc pixel) {
  const int u = pixel.cb - kNeutralChroma, v = pixel.cr - kNeutralChroma;
  // Strong colors leave the byte range and need the clamp: luma 200 with v = 127 adds 178 to red,
  // and 378 becomes 255. Green and blue round down, for negative values too.
  return {clamp_sample(pixel.y + ((91881 * v + 8192) >> 16)),
          clamp_sample(pixel.y + ((-22554 * u - 46802 * v) >> 16)),
          clamp_sample(pixel.y + ((116130 * u) >> 16))};
}

}  // namespace

int getSubImageBuffer(const uint8_t* src, uint8_t* dst, int src_width, int src_height,
                      int pixel_bytes, int x0, int x1, int y0, int y1) {
  if (!src || !dst || pixel_bytes < 1) return 0;
  // Columns in reverse order must be refused, since their difference would become a huge size_t
  // below. Equal ones pass, and copy nothing.
  if (x0 < 0 || x1 < x0 || x1 > src_width || y0 < 0 || y1 > src_height) return 0;
  const size_t row_bytes = static_cast<size_t>(x1 - x0) * pixel_bytes;
  // Rows are packed at `dst`, so when cropping in place, writing never overtakes reading as long
  // as the rows go from top to bottom. Cropping columns 1 and 2 from row 1 on of a picture 4 wide
  // moves pixels 5 and 6 to 0 and 1, then 9 and 10 to 2 and 3.
  for (int y = y0; y < y1; ++y, dst += row_bytes) {
    // Java may crop an array into itself.
    std::memmove(dst, src + (static_cast<size_t>(y) * src_width + x0) * pixel_bytes, row_bytes);
  }
  return 1;
}

void argb88882Yuv420p(uint8_t* dst, const uint8_t* src, int width, int height) {
  if (!dst || !src || width <= 0) return;
  const PlaneLayout layout = plane_layout(XJPEG_I420, {width, height});
  for (int y = 0; y < height; ++y) {
    const I420Row row(dst, layout, y);
    const uint8_t* pixels = src + static_cast<size_t>(y) * width * RgbaPixel::kBytes;
    const auto convert = [pixels](size_t x) {
      return to_video_range(RgbaPixel::load(pixels + x * RgbaPixel::kBytes));
    };
    for (int x = 0; x < width; ++x) row.luma[x] = convert(x).y;
    // The even row before this one has already written the chroma row that both share.
    if (y % 2 != 0) continue;
    // Without padding the stride is the number of chroma samples in a row. A width of 6 gives 3 of
    // them, taken from pixels 0, 2 and 4.
    for (size_t x = 0; x < layout.planes[1].stride; ++x) {
      const Ycc pixel = convert(2 * x);
      row.u[x] = pixel.cb;
      row.v[x] = pixel.cr;
    }
  }
}

void xjpeg::jni::i420_to_rgba(const uint8_t* i420, Size size, uint8_t* rgba) {
  const PlaneLayout layout = plane_layout(XJPEG_I420, size);
  for (int y = 0; y < size.height; ++y) {
    const I420Row row(i420, layout, y);
    // `rgba` runs on from row to row, which holds only because the output has no padding. Chroma
    // is repeated, not interpolated: pixels 2 and 3 both take sample 1.
    for (int x = 0; x < size.width; ++x, rgba += RgbaPixel::kBytes) {
      RgbaPixel::store(rgba, from_full_range({row.luma[x], row.u[x / 2], row.v[x / 2]}));
    }
  }
}
