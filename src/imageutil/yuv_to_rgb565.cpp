// Converts I420 and NV21 camera frames to RGB565.

#include <array>
#include <cstddef>

#include "kernels/cpu.h"
#include "pixel/color.h"
#include "pixel/format.h"
#include "pixel/runs.h"
#include "platform/arithmetic.h"
#include "xjpeg/imageutil.h"

namespace xjpeg {
namespace {

// One less than in JPEG: the frames that these converters take are neutral at 127.
constexpr int kChromaCentre = 127;

// Pixels in a run; even, so that a run starts with a chroma sample.
constexpr int32_t kRunWidth = 2048;

// What the chroma adds to each channel, for each pair of pixels in a run. Two rows share it.
struct Tints {
  std::array<int16_t, kRunWidth / 2> r;
  std::array<int16_t, kRunWidth / 2> g;
  std::array<int16_t, kRunWidth / 2> b;
};

template <size_t kStep>
XJPEG_INLINE void compute_tints(const uint8_t* cb, const uint8_t* cr, size_t count,
                                Tints& __restrict tints) {
  for (size_t n = 0; n < count; ++n) {
    const ChromaOffsets add = chroma_offsets<kChromaCentre>(cb[n * kStep], cr[n * kStep]);
    tints.r[n] = add.r;
    tints.g[n] = add.g;
    tints.b[n] = add.b;
  }
}

XJPEG_INLINE uint16_t tinted(uint8_t luma, const Tints& tints, size_t pair) {
  return pack_rgb565(add_chroma(luma, {tints.r[pair], tints.g[pair], tints.b[pair]}));
}

XJPEG_INLINE void convert_run(const uint8_t* luma, const Tints& tints, size_t width,
                              uint16_t* __restrict out) {
  for (size_t pair = 0; pair < width / 2; ++pair) {
    out[2 * pair] = tinted(luma[2 * pair], tints, pair);
    out[2 * pair + 1] = tinted(luma[2 * pair + 1], tints, pair);
  }
  if (width % 2 != 0) out[width - 1] = tinted(luma[width - 1], tints, width / 2);
}

template <PixelFormat kFormat>
void convert_frame(const uint8_t* frame, Size size, uint16_t* dst) {
  if (!frame || !dst || size.empty()) return;
  constexpr size_t kStep = is_semi_planar(kFormat) ? 2 : 1;
  const PlaneLayout layout = plane_layout(kFormat, size);
  const Plane& chroma = layout.planes[1];
  const uint8_t* cb = frame + chroma.offset + (kFormat == XJPEG_NV21 ? 1 : 0);
  const uint8_t* cr = frame + layout.planes[layout.count - 1].offset;

  Tints tints;
  for_each_run(size.height, 2, [&](int32_t top, int32_t rows) {
    for_each_run(size.width, kRunWidth, [&](int32_t x, int32_t width) {
      const size_t sample = top / 2 * chroma.stride + x / 2 * kStep;
      vectorized<compute_tints<kStep>>(cb + sample, cr + sample, divide_up(width, 2), tints);
      for (int32_t y = top; y < top + rows; ++y) {
        const size_t pixel = y * layout.planes[0].stride + x;
        vectorized<convert_run>(frame + pixel, tints, width, dst + pixel);
      }
    });
  });
}

}  // namespace
}  // namespace xjpeg

int32_t zem_BrontYUV420toRGB565(const uint8_t* i420, int32_t width, int32_t height, uint16_t* dst) {
  xjpeg::convert_frame<XJPEG_I420>(i420, {width, height}, dst);
  return 1;
}

int32_t zem_BrontPYV0420toRGB565(const uint8_t* nv21, int32_t width, int32_t height,
                                 uint16_t* dst) {
  xjpeg::convert_frame<XJPEG_NV21>(nv21, {width, height}, dst);
  return 1;
}
