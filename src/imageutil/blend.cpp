// Draws an overlay with an alpha byte per pixel onto an RGB888 or RGB565 image.

#include <cstddef>

#include "kernels/cpu.h"
#include "pixel/color.h"
#include "platform/codec_error.h"
#include "xjpeg/imageutil.h"

namespace xjpeg {
namespace {

// Each product is at most 255 * 256, so vectors can use 16-bit lanes. The truncated shares are at
// most alpha and 255 - alpha, so their sum needs no clamp.
XJPEG_INLINE uint8_t mix(uint8_t over, uint8_t under, uint8_t alpha) {
  const auto share = [](uint16_t value, uint16_t weight) {
    return static_cast<uint8_t>(static_cast<uint16_t>(value * weight) >> 8);
  };
  return share(over, alpha + 1) + share(under, 256 - alpha);
}

// The rows may overlap: the compiler checks, and then goes pixel by pixel.
template <class Over, class Under>
XJPEG_INLINE void blend_row(const uint8_t* overlay, uint8_t* image, size_t width) {
  for (size_t n = 0; n < width; ++n) {
    const Rgba over = Over::load(overlay + n * Over::kBytes);
    const Rgba under = Under::load(image + n * Under::kBytes);
    Under::store(
        image + n * Under::kBytes,
        {mix(over.r, under.r, over.a), mix(over.g, under.g, over.a), mix(over.b, under.b, over.a)});
  }
}

template <PixelFormat kOverlayFormat, PixelFormat kImageFormat>
void blend(const uint8_t* overlay, uint8_t* image, size_t image_width, Rect area) {
  using Over = RgbPixel<kOverlayFormat>;
  using Under = RgbPixel<kImageFormat>;
  if (area.size().empty()) return;
  const size_t width = area.width;
  for (int32_t y = 0; y < area.height; ++y) {
    vectorized<blend_row<Over, Under>>(
        overlay + y * width * Over::kBytes,
        image + ((area.y + y) * image_width + area.x) * Under::kBytes, width);
  }
}

bool fits(int32_t start, int32_t length, int32_t limit) {
  return start >= 0 && int64_t{start} + length <= limit;
}

int32_t refuse(int32_t error) {
  set_codec_error(error);
  return 0;
}

}  // namespace
}  // namespace xjpeg

using namespace xjpeg;

int32_t TOVEKDORV_CODEC_Blend(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height,
                              int32_t dst_width, int32_t dst_height, int32_t x, int32_t y,
                              BlendMode mode) {
  if (!src || !dst) return refuse(XJPEG_CODEC_ERROR_NULL);
  if (mode != XJPEG_BLEND_RGB888 && mode != XJPEG_BLEND_RGB565) {
    return refuse(XJPEG_CODEC_ERROR_BLEND_MODE);
  }
  if (!fits(x, width, dst_width) || !fits(y, height, dst_height)) {
    return refuse(XJPEG_CODEC_ERROR_SIZE);
  }
  const Rect area{x, y, width, height};
  if (mode == XJPEG_BLEND_RGB888) {
    blend<XJPEG_RGBA8888, XJPEG_RGB888>(src, dst, dst_width, area);
  } else {
    blend<XJPEG_RGB565A8, XJPEG_RGB565>(src, dst, dst_width, area);
  }
  return 1;
}
