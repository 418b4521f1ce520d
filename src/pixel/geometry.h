// Sizes and rectangles, in pixels.
#pragma once

#include <cstdint>

namespace xjpeg {

// Plain 32-bit extents and positions that compare member by member; a size with either side zero
// or negative is empty.
struct Size {
  int32_t width = 0;
  int32_t height = 0;

  constexpr bool empty() const { return width <= 0 || height <= 0; }
  constexpr Size transposed() const { return {height, width}; }
  constexpr bool holds(Size other) const { return other.width <= width && other.height <= height; }
  friend constexpr bool operator==(Size, Size) = default;
};

struct Rect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;

  // One past the last column: x 8 and width 16 give 24. The sum must fit in int32_t.
  constexpr int32_t right() const { return x + width; }
  constexpr int32_t bottom() const { return y + height; }
  constexpr Size size() const { return {width, height}; }
  friend constexpr bool operator==(Rect, Rect) = default;
};

}  // namespace xjpeg
