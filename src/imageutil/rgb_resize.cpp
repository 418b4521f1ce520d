// The public RGB resize functions: each chooses a scaler by the sizes it is given.

#include "imageutil/rgb_scalers.h"
#include "pixel/format.h"
#include "pixel/geometry.h"
#include "xjpeg/imageutil.h"

// Callers fill this record themselves, so its 32-bit size is part of the interface.
static_assert(sizeof(void*) != 4 || sizeof(ImageDesc) == 64);

namespace xjpeg {
namespace {

// A pair of scalers and the rule for picking one. Equal sizes bypass both, so kFourSamples and
// kCentreSample then give the same output.
struct Sampler {
  RgbScalerFn* shrink;
  RgbScalerFn* enlarge;  // also takes every mixed ratio

  RgbScalerFn* choose(Size from, Size to) const {
    if (from == to) return __ZemSameScaleRGB;
    // Both sides must get smaller: 400x300 to 200x150 shrinks, while 400x300 to 200x300 goes to
    // `enlarge`.
    return from.width > to.width && from.height > to.height ? shrink : enlarge;
  }

  void resize(const ImageDesc& src, const ImageDesc& dst, int32_t degrees) const {
    choose({src.width, src.height}, {dst.width, dst.height})(
        src.pixels, src.width, src.height, src.stride, src.format, dst.pixels, dst.width,
        dst.height, dst.stride, dst.format, degrees);
  }
};

constexpr Sampler kFourSamples{__ZemDownScaleRGB, __ZemUpScaleRGB};
constexpr Sampler kCentreSample{__zemDownScaleRGB1S, __zemUpScaleRGB1S};

// The largest size with the shape of `picture` inside `box`, rounded down.
Size fit(Size picture, Size box) {
  // Cross products compare the two shapes without dividing, in 64 bits because they can overflow
  // 32. For 400x300 in 200x200, `across` is 80000 and `down` 60000, so the width fills the box and
  // the height is 60000 / 400 = 150. No side of `picture` may be zero, which scale_rgb565 checks
  // first. A flat picture can lose its height: 1000x1 in 100x100 gives 100 / 1000 = 0, and the
  // scaler then writes nothing.
  const int64_t across = int64_t{picture.width} * box.height;
  const int64_t down = int64_t{picture.height} * box.width;
  if (across < down) return {static_cast<int32_t>(across / picture.height), box.height};
  return {box.width, static_cast<int32_t>(down / picture.width)};
}

void scale_rgb565(const uint8_t* src, Size from, uint8_t* dst, Size box, int32_t mode) {
  if (from.empty() || box.empty()) return;
  const Size to = mode == XJPEG_SCALE_STRETCH ? box : fit(from, box);
  // Only the start moves, so the margins keep what the buffer held. A 200x150 picture in a 200x200
  // box skips 25 rows of 200 pixels; an odd spare row or column ends up below or to the right.
  if (mode == XJPEG_SCALE_FIT_CENTRED) {
    const int64_t top = (box.height - to.height) / 2;
    const int64_t left = (box.width - to.width) / 2;
    dst += (top * box.width + left) * rgb_pixel_bytes(XJPEG_RGB565);
  }
  // Unlike the other functions, this one counts a picture that keeps one side as shrinking.
  RgbScalerFn* const scaler =
      from != to && from.holds(to) ? kFourSamples.shrink : kFourSamples.choose(from, to);
  // The destination stride is the width of the box, so that rows of a narrower picture still start
  // one box row apart.
  scaler(src, from.width, from.height, from.width, XJPEG_RGB565, dst, to.width, to.height,
         box.width, XJPEG_RGB565, 0);
}

}  // namespace
}  // namespace xjpeg

using namespace xjpeg;

void zem_resize_ex(ImageDesc src, ImageDesc dst) { kFourSamples.resize(src, dst, 0); }

// The destination size is the one before the turn: 100x50 at 90 degrees covers 50 columns and 100
// rows.
void zem_resize_with_rotate(ImageDesc src, ImageDesc dst, int32_t degrees) {
  kFourSamples.resize(src, dst, degrees);
}

void zem_fast_resize_with_rotate(ImageDesc src, ImageDesc dst, int32_t degrees) {
  kCentreSample.resize(src, dst, degrees);
}

void zem_resize(ImageDesc, ImageDesc) {}

int32_t ZemScale(const uint8_t* src, uint32_t src_width, uint32_t src_height, uint8_t* dst,
                 uint32_t dst_width, uint32_t dst_height, int32_t mode) {
  if (!src || !dst) return 0;
  // Sides of 2^31 and more turn negative here, and count as empty.
  scale_rgb565(src, {static_cast<int32_t>(src_width), static_cast<int32_t>(src_height)}, dst,
               {static_cast<int32_t>(dst_width), static_cast<int32_t>(dst_height)}, mode);
  // Empty sizes also end here, with nothing written; only a null buffer gives 0.
  return 1;
}

// The name fixes the source format, while the caller passes the destination format.
#define XJPEG_RGB_RESIZER(name, sampler, src_format)                                       \
  void name(const uint8_t* src, int32_t src_width, int32_t src_height, int32_t src_stride, \
            uint8_t* dst, int32_t dst_width, int32_t dst_height, int32_t dst_stride,       \
            PixelFormat dst_format, int32_t degrees) {                                     \
    sampler.choose({src_width, src_height}, {dst_width, dst_height})(                      \
        src, src_width, src_height, src_stride, src_format, dst, dst_width, dst_height,    \
        dst_stride, dst_format, degrees);                                                  \
  }

XJPEG_RGB_RESIZER(__ZemResizeRGB565Ex, kFourSamples, XJPEG_RGB565)
XJPEG_RGB_RESIZER(__ZemResizeRGB888Ex, kFourSamples, XJPEG_RGB888)
XJPEG_RGB_RESIZER(__ZemResizeARGB8888Ex, kFourSamples, XJPEG_ARGB8888)
XJPEG_RGB_RESIZER(__ZemResizeRGBA8888Ex, kFourSamples, XJPEG_RGBA8888)
XJPEG_RGB_RESIZER(__ZemResizeBGRA8888Ex, kFourSamples, XJPEG_BGRA8888)
XJPEG_RGB_RESIZER(__zemResizeRGB5651S, kCentreSample, XJPEG_RGB565)
XJPEG_RGB_RESIZER(__zemResizeRGB8881S, kCentreSample, XJPEG_RGB888)
XJPEG_RGB_RESIZER(__zemResizeARGB88881S, kCentreSample, XJPEG_ARGB8888)
XJPEG_RGB_RESIZER(__zemResizeRGBA88881S, kCentreSample, XJPEG_RGBA8888)
XJPEG_RGB_RESIZER(__zemResizeBGRA88881S, kCentreSample, XJPEG_BGRA8888)
