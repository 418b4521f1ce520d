// Reversal as a plain loop; transposition in square tiles of one vector to a row.
#include "kernels/decode/turn.h"

#include <cstring>

#include "kernels/cpu.h"
#include "pixel/color.h"

namespace xjpeg {
namespace {

template <class Pixel>
XJPEG_INLINE void reverse(const uint8_t* __restrict from, uint8_t* __restrict to, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    store_unaligned(to + i * sizeof(Pixel),
                    load_unaligned<Pixel>(from + (count - 1 - i) * sizeof(Pixel)));
  }
}

using Pixels16 = uint16_t __attribute__((vector_size(16)));
using Pixels32 = uint32_t __attribute__((vector_size(16)));

XJPEG_INLINE void interleave(Pixels16 a, Pixels16 b, Pixels16* out) {
  out[0] = __builtin_shufflevector(a, b, 0, 8, 1, 9, 2, 10, 3, 11);
  out[1] = __builtin_shufflevector(a, b, 4, 12, 5, 13, 6, 14, 7, 15);
}

XJPEG_INLINE void interleave(Pixels32 a, Pixels32 b, Pixels32* out) {
  out[0] = __builtin_shufflevector(a, b, 0, 4, 1, 5);
  out[1] = __builtin_shufflevector(a, b, 2, 6, 3, 7);
}

// Interleaving the upper half of the rows with the lower, log2(Side) times, transposes them.
template <class Vector, int Side>
XJPEG_INLINE void transpose_tile(const uint8_t* from, ptrdiff_t from_stride, uint8_t* to,
                                 ptrdiff_t to_stride) {
  Vector rows[Side];
  for (int i = 0; i < Side; ++i) rows[i] = load_unaligned<Vector>(from + i * from_stride);
  for (int span = 1; span < Side; span *= 2) {
    Vector mixed[Side];
    for (int i = 0; i < Side / 2; ++i) interleave(rows[i], rows[i + Side / 2], &mixed[2 * i]);
    for (int i = 0; i < Side; ++i) rows[i] = mixed[i];
  }
  for (int i = 0; i < Side; ++i) store_unaligned(to + i * to_stride, rows[i]);
}

template <class Vector, int PixelBytes>
XJPEG_INLINE void transpose(const uint8_t* from, ptrdiff_t from_stride, Size size, uint8_t* to,
                            ptrdiff_t to_stride) {
  constexpr int kSide = sizeof(Vector) / PixelBytes;
  const auto source = [=](int x, int y) { return from + y * from_stride + x * PixelBytes; };
  const auto target = [=](int x, int y) { return to + x * to_stride + y * PixelBytes; };
  const auto one_by_one = [&](int left, int top) {
    for (int y = top; y < size.height; ++y) {
      for (int x = left; x < size.width; ++x) std::memcpy(target(x, y), source(x, y), PixelBytes);
    }
  };

  const Size tiled{size.width / kSide * kSide, size.height / kSide * kSide};
  for (int x = 0; x < tiled.width; x += kSide) {
    for (int y = 0; y < tiled.height; y += kSide) {
      transpose_tile<Vector, kSide>(source(x, y), from_stride, target(x, y), to_stride);
    }
  }
  one_by_one(tiled.width, 0);
  one_by_one(0, tiled.height);
}

}  // namespace

void reverse_pixels(int pixel_bytes, const uint8_t* from, uint8_t* to, int count) {
  if (pixel_bytes == 2) return vectorized<reverse<uint16_t>>(from, to, count);
  vectorized<reverse<uint32_t>>(from, to, count);
}

void transpose_pixels(int pixel_bytes, const uint8_t* from, ptrdiff_t from_stride, Size size,
                      uint8_t* to, ptrdiff_t to_stride) {
  if (pixel_bytes == 2) {
    return vectorized<transpose<Pixels16, 2>>(from, from_stride, size, to, to_stride);
  }
  vectorized<transpose<Pixels32, 4>>(from, from_stride, size, to, to_stride);
}

}  // namespace xjpeg
