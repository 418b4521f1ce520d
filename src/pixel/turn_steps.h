// Where the pixels of a picture land when it is written turned: a start and two steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "pixel/geometry.h"
#include "xjpeg/pixel_format.h"

namespace xjpeg {

// In bytes, from the first byte of the buffer.
struct TurnSteps {
  ptrdiff_t start;       // of the picture's top left pixel
  ptrdiff_t pixel_step;  // to the next pixel of the picture's row
  ptrdiff_t row_step;    // to the picture's next row

  constexpr ptrdiff_t offset(int32_t x, int32_t y) const {
    return start + x * pixel_step + y * row_step;
  }
};

// `size` is the picture's before the turn; `stride` counts the pixels in a row of the buffer.
constexpr TurnSteps turn_steps(Rotation rotation, Size size, ptrdiff_t stride,
                               ptrdiff_t pixel_bytes) {
  const ptrdiff_t right = pixel_bytes;
  const ptrdiff_t down = stride * pixel_bytes;
  const ptrdiff_t last_x = size.width - 1;
  const ptrdiff_t last_y = size.height - 1;
  switch (rotation) {
    case XJPEG_ROTATE_90:
      return {last_y * right, down, -right};
    case XJPEG_ROTATE_180:
      return {last_x * right + last_y * down, -right, -down};
    case XJPEG_ROTATE_270:
      return {last_x * down, -down, right};
    default:
      return {0, right, down};
  }
}

constexpr bool is_quarter_turn(Rotation rotation) {
  return rotation == XJPEG_ROTATE_90 || rotation == XJPEG_ROTATE_270;
}

// Nothing but 0, 90, 180 and 270 has one.
constexpr std::optional<Rotation> rotation_of_degrees(int32_t degrees) {
  if (degrees < 0 || degrees > 270 || degrees % 90 != 0) return std::nullopt;
  return degrees / 90 * XJPEG_ROTATE_90;
}

}  // namespace xjpeg
