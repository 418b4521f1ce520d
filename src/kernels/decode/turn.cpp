// Reversal as a plain loop; transposition in square tiles of one vector to a row.
#include "kernels/decode/turn.h"

#include <cstring>

#include "kernels/decode/lanes.h"
#include "platform/unaligned.h"

namespace xjpeg {
namespace {

// Pixel i of the output is pixel count - 1 - i of the input, so with a count of 5 the first one
// written is pixel 4. The __restrict pointers promise that the two ranges don't overlap: a row
// can't be reversed in place.
template <class Pixel>
XJPEG_INLINE void reverse(const uint8_t* __restrict from, uint8_t* __restrict to, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    store_unaligned(to + i * sizeof(Pixel),
                    load_unaligned<Pixel>(from + (count - 1 - i) * sizeof(Pixel)));
  }
}

template <class Vector>
XJPEG_INLINE void transpose_tile(const uint8_t* from, ptrdiff_t from_stride, uint8_t* to,
                                 ptrdiff_t to_stride) {
  // The whole tile is held here before the first store, and is as many rows high as a row has
  // lanes.
  Vector rows[kLanesOf<Vector>];
  for (int i = 0; i < kLanesOf<Vector>; ++i) {
    rows[i] = load_unaligned<Vector>(from + i * from_stride);
  }
  transpose(rows, rows);
  for (int i = 0; i < kLanesOf<Vector>; ++i) store_unaligned(to + i * to_stride, rows[i]);
}

// A pixel is one lane of a Vector.
template <class Vector>
XJPEG_INLINE void transpose_area(const uint8_t* from, ptrdiff_t from_stride, Size size, uint8_t* to,
                                 ptrdiff_t to_stride) {
  constexpr int kSide = kLanesOf<Vector>;
  constexpr ptrdiff_t kBytes = sizeof(Vector) / kSide;
  // The target swaps the roles of x and y: pixel (x, y) lands in row x, column y. The products are
  // signed, which lets a negative stride walk upwards.
  const auto source = [=](int x, int y) { return from + y * from_stride + x * kBytes; };
  const auto target = [=](int x, int y) { return to + x * to_stride + y * kBytes; };
  const auto one_by_one = [&](int left, int top) {
    for (int y = top; y < size.height; ++y) {
      for (int x = left; x < size.width; ++x) std::memcpy(target(x, y), source(x, y), kBytes);
    }
  };

  // Rounded down to whole tiles: with a side of 8, 21x10 pixels give a tiled part of 16x8.
  const Size tiled{size.width / kSide * kSide, size.height / kSide * kSide};
  // With y innermost, successive tiles extend the same band of target rows from left to right.
  for (int x = 0; x < tiled.width; x += kSide) {
    for (int y = 0; y < tiled.height; y += kSide) {
      transpose_tile<Vector>(source(x, y), from_stride, target(x, y), to_stride);
    }
  }
  // The columns right of the tiles over the full height, then the rows below them over the full
  // width. The corner is copied twice, with the same bytes.
  one_by_one(tiled.width, 0);
  one_by_one(0, tiled.height);
}

}  // namespace

// Sizes other than 1 and 2 are taken as 4 bytes.
void reverse_pixels(int pixel_bytes, const uint8_t* from, uint8_t* to, int count) {
  if (pixel_bytes == 1) return vectorized<reverse<uint8_t>>(from, to, count);
  if (pixel_bytes == 2) return vectorized<reverse<uint16_t>>(from, to, count);
  vectorized<reverse<uint32_t>>(from, to, count);
}

// The target needs size.width rows of size.height pixels.
void transpose_pixels(int pixel_bytes, const uint8_t* from, ptrdiff_t from_stride, Size size,
                      uint8_t* to, ptrdiff_t to_stride) {
  if (pixel_bytes == 1) {
    return vectorized<transpose_area<ByteLanes>>(from, from_stride, size, to, to_stride);
  }
  if (pixel_bytes == 2) {
    return vectorized<transpose_area<HalfLanes>>(from, from_stride, size, to, to_stride);
  }
  vectorized<transpose_area<Lanes>>(from, from_stride, size, to, to_stride);
}

}  // namespace xjpeg
