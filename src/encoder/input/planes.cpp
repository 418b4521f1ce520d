// The planes of the encoder's input.
#include "encoder/input/planes.h"

namespace xjpeg::enc {

bool has_pixels(const RawInfo& raw) {
  if (raw.pixels) return true;
  const PixelFormat format = input_format(raw);
  // Separate planes serve the semi-planar formats and I420; any other format must come through
  // `pixels`.
  return raw.plane0 && raw.plane1 &&
         (is_semi_planar(format) || (format == XJPEG_I420 && raw.plane2));
}

EncInput locate_planes(const RawInfo& raw, int32_t frame_height, uint32_t first_row) {
  EncInput input{input_format(raw), {}};
  if (!has_pixels(raw)) return input;
  const PlaneLayout layout = plane_layout(input.format, {raw.width, frame_height});
  const uint8_t* const apart[] = {raw.plane0, raw.plane1, raw.plane2};
  for (int i = 0; i < layout.count; ++i) {
    const Plane& plane = layout.planes[i];
    // Luma row 16 of a 4:2:0 frame pairs with chroma row 8. An odd `first_row` would round down
    // there.
    const uint32_t row = i == 0 ? first_row : first_row >> chroma_shift(input.format).y;
    // Offsets count within one contiguous frame, so they apply to `pixels` and not to planes given
    // apart.
    input.planes[i] = (raw.pixels ? raw.pixels + plane.offset : apart[i]) + row * plane.stride;
  }
  return input;
}

}  // namespace xjpeg::enc
