// The five formats of the RGB resizers, and the words that carry a pixel between them.
#pragma once

#include <bit>
#include <cstdint>

#include "kernels/cpu.h"
#include "pixel/accumulator.h"
#include "pixel/color.h"
#include "platform/unaligned.h"

namespace xjpeg {

// Calls visit(RgbPixel<format>{}), or nothing when the resizers do not take `format`.
template <class Visit>
void with_rgb_pixel(PixelFormat format, Visit visit) {
  switch (format) {
    case XJPEG_RGB565:
      return visit(RgbPixel<XJPEG_RGB565>{});
    case XJPEG_RGB888:
      return visit(RgbPixel<XJPEG_RGB888>{});
    case XJPEG_ARGB8888:
      return visit(RgbPixel<XJPEG_ARGB8888>{});
    case XJPEG_RGBA8888:
      return visit(RgbPixel<XJPEG_RGBA8888>{});
    case XJPEG_BGRA8888:
      return visit(RgbPixel<XJPEG_BGRA8888>{});
    default:
      return;
  }
}

// Where a working word keeps each channel: the positions of their lowest bits.
struct WordLayout {
  static constexpr int kNone = -1;

  int red;
  int green;
  int blue;
  int alpha = kNone;
};

inline constexpr WordLayout kOneSample{kFirstLane, kSecondLane, kThirdLane};
inline constexpr WordLayout kMeanOfFour{kFirstLane + kMeanShift, kSecondLane + kMeanShift,
                                        kThirdLane + kMeanShift};
inline constexpr WordLayout kWithAlpha{0, 8, 16, 24};

// Moves the channels to other lanes; a missing alpha becomes opaque.
template <WordLayout kFrom, WordLayout kTo>
constexpr uint32_t move_channels(uint32_t word) {
  const auto move = [word](int from, int to) { return (word >> from & 0xFF) << to; };
  const uint32_t colour =
      move(kFrom.red, kTo.red) | move(kFrom.green, kTo.green) | move(kFrom.blue, kTo.blue);
  if constexpr (kTo.alpha == WordLayout::kNone) {
    return colour;
  } else if constexpr (kFrom.alpha == WordLayout::kNone) {
    return colour | uint32_t{kOpaque} << kTo.alpha;
  } else {
    return colour | move(kFrom.alpha, kTo.alpha);
  }
}

// A four-byte pixel is moved as one little-endian word, which vectorises without shuffles.
static_assert(std::endian::native == std::endian::little);
template <class Pixel>
inline constexpr WordLayout kLayoutOf{8 * Pixel::kRed, 8 * Pixel::kGreen, 8 * Pixel::kBlue,
                                      8 * Pixel::kAlpha};

template <class Pixel, WordLayout kLayout>
XJPEG_INLINE uint32_t load_word(const uint8_t* from) {
  if constexpr (Pixel::kBytes == 4) {
    return move_channels<kLayoutOf<Pixel>, kLayout>(load_unaligned<uint32_t>(from));
  } else {
    const Rgba pixel = Pixel::load(from);
    const uint32_t colour =
        pixel.r << kLayout.red | pixel.g << kLayout.green | pixel.b << kLayout.blue;
    return move_channels<WordLayout{kLayout.red, kLayout.green, kLayout.blue}, kLayout>(colour);
  }
}

template <class Pixel>
XJPEG_INLINE SampleAccumulator sum_of_four(const uint8_t* a, const uint8_t* b, const uint8_t* c,
                                           const uint8_t* d) {
  if constexpr (Pixel::kBytes == 4) {
    // Every other byte has room for its sum where it stands, so the channels are moved only once.
    const auto sum = [&](int shift) {
      const auto bytes = [shift](const uint8_t* pixel) {
        return load_unaligned<uint32_t>(pixel) >> shift & 0x00FF00FF;
      };
      return bytes(a) + bytes(b) + bytes(c) + bytes(d);
    };
    const auto channel = [&](int byte) { return sum(byte % 2 * 8) >> byte / 2 * 16 & 0xFFFF; };
    return channel(Pixel::kRed) << kOneSample.red | channel(Pixel::kGreen) << kOneSample.green |
           channel(Pixel::kBlue) << kOneSample.blue;
  } else {
    return load_word<Pixel, kOneSample>(a) + load_word<Pixel, kOneSample>(b) +
           load_word<Pixel, kOneSample>(c) + load_word<Pixel, kOneSample>(d);
  }
}

template <class Pixel, WordLayout kLayout>
XJPEG_INLINE void store_word(uint8_t* to, uint32_t word) {
  if constexpr (Pixel::kBytes == 4) {
    store_unaligned(to, move_channels<kLayout, kLayoutOf<Pixel>>(word));
  } else {
    const auto lane = [word](int shift) { return static_cast<uint8_t>(word >> shift); };
    Pixel::store(to, {lane(kLayout.red), lane(kLayout.green), lane(kLayout.blue)});
  }
}

}  // namespace xjpeg
