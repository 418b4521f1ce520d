// What the resizers must give, worked out one sample at a time from the closed formulas, with none
// of the library's code.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <span>

#include "pixel/geometry.h"
#include "support/bytes.h"
#include "support/guarded_buffer.h"
#include "support/picture.h"
#include "xjpeg/pixel_format.h"

namespace xjpeg::testing {

struct Resize {
  Size from;
  Size to;

  friend std::ostream& operator<<(std::ostream& out, const Resize& r) {
    return out << r.from.width << "x" << r.from.height << " to " << r.to.width << "x"
               << r.to.height;
  }
};

inline constexpr Resize kResizes[] = {
    {{2, 2}, {1, 1}},         {{1, 1}, {3, 3}},     {{6, 6}, {4, 4}},    {{6, 6}, {8, 8}},
    {{37, 29}, {13, 10}},     {{13, 10}, {37, 29}}, {{8, 2}, {4, 6}},    {{9, 40}, {22, 7}},
    {{22, 7}, {22, 7}},       {{30, 14}, {30, 5}},  {{101, 67}, {2, 1}}, {{20, 12}, {10, 5}},
    {{168, 16}, {84, 8}},      // halved: whole vectors and a remainder
    {{150, 6}, {75, 9}},       // halved across only
    {{4200, 4}, {2100, 2}},    // halved, in more than one strip
    {{1196, 4}, {600, 2}},     // nearly halved: runs of pairs, with single columns between
    {{63, 6}, {36, 3}},        // pairs that slip too often; its chroma's pairs stop
    {{46349, 2}, {46341, 1}},  // positions pass 2^31
};

// Each has one size that is not positive.
inline constexpr Resize kEmptyResizes[] = {{{0, 4}, {4, 4}},  {{4, -1}, {4, 4}},
                                           {{4, 4}, {-8, 4}}, {{4, 4}, {4, 0}},
                                           {{4, 0}, {4, 0}},  {{-4, -4}, {-2, -2}}};

inline size_t area(Size size) { return static_cast<size_t>(size.width) * size.height; }
inline Size half(Size size) { return {(size.width + 1) / 2, (size.height + 1) / 2}; }
inline Size multiples_of_4(Size size) { return {(size.width + 3) & ~3, (size.height + 3) & ~3}; }
inline size_t frame_bytes(Size size) { return area(size) + 2 * area(half(size)); }

inline int tap(int64_t offset, int64_t index, int source, int output) {
  return static_cast<int>((offset + index * source) / output);
}

inline std::array<int, 2> quarter_taps(int index, int source, int output) {
  return {tap(source / 4, index, source, output), tap(3 * source / 4, index, source, output)};
}

// The sum of the quarters of four values of sample(column, row).
template <class Sample>
int sum_of_quarters(Resize resize, int x, int y, Sample sample) {
  int sum = 0;
  for (const int row : quarter_taps(y, resize.from.height, resize.to.height)) {
    for (const int column : quarter_taps(x, resize.from.width, resize.to.width)) {
      sum += sample(column, row) / 4;
    }
  }
  return sum;
}

// Appends the part `window` of a resized plane of interleaved channels; rows below it are 0.
template <class T>
void append_resized(std::vector<T>& out, const T* plane, Resize resize, Rect window,
                    int channels = 1) {
  for (int y = window.y; y < window.bottom(); ++y) {
    for (int x = window.x; x < window.right(); ++x) {
      for (int c = 0; c < channels; ++c) {
        const auto sample = [&](int column, int row) {
          return plane[(row * resize.from.width + column) * channels + c];
        };
        out.push_back(y < resize.to.height ? sum_of_quarters(resize, x, y, sample) : 0);
      }
    }
  }
}

inline Rect whole(Size size) { return {0, 0, size.width, size.height}; }

// Where pixel (x, y) of a picture lands when it is turned, in a buffer with rows of `stride`.
inline int turned_index(Size size, int degrees, int stride, int x, int y) {
  if (degrees == 90) return x * stride + size.height - 1 - y;
  if (degrees == 180) return (size.height - 1 - y) * stride + size.width - 1 - x;
  if (degrees == 270) return (size.width - 1 - x) * stride + y;
  return y * stride + x;
}

using Color = std::array<int, 4>;  // red, green, blue, alpha

struct RgbFormat {
  PixelFormat code;
  int bytes;
  std::array<int, 4> channel_of_byte;

  Color load(const uint8_t* p) const {
    const int word = p[0] | p[1] << 8;
    if (bytes == 2) return {word >> 11 << 3, (word >> 5 & 63) << 2, (word & 31) << 3, 255};
    Color color{0, 0, 0, 255};
    for (int i = 0; i < bytes; ++i) color[channel_of_byte[i]] = p[i];
    return color;
  }

  void store(uint8_t* p, const Color& color) const {
    const int word = color[0] >> 3 << 11 | color[1] >> 2 << 5 | color[2] >> 3;
    for (int i = 0; i < bytes; ++i) p[i] = bytes == 2 ? word >> 8 * i : color[channel_of_byte[i]];
  }
};

inline constexpr RgbFormat kRgb565{XJPEG_RGB565, 2, {}};
inline constexpr RgbFormat kRgb888{XJPEG_RGB888, 3, {0, 1, 2}};
inline constexpr RgbFormat kArgb{XJPEG_ARGB8888, 4, {3, 0, 1, 2}};
inline constexpr RgbFormat kRgba{XJPEG_RGBA8888, 4, {0, 1, 2, 3}};
inline constexpr RgbFormat kBgra{XJPEG_BGRA8888, 4, {2, 1, 0, 3}};

// What a new GuardedBuffer holds.
inline Bytes untouched(size_t size) { return Bytes(size, GuardedBuffer::kDefaultFill); }

inline uint16_t* words(const GuardedBuffer& buffer) {
  return reinterpret_cast<uint16_t*>(buffer.data());
}

inline std::vector<uint16_t> all_words(const GuardedBuffer& buffer) {
  return {words(buffer), words(buffer) + buffer.size() / 2};
}

}  // namespace xjpeg::testing
