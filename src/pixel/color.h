// Colour arithmetic on single pixels, and the bytes of a pixel in each RGB format. Everything here
// is free of tables and branches, so that a loop over it vectorises.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

#include "pixel/format.h"
#include "platform/unaligned.h"

namespace xjpeg {

inline constexpr uint8_t kOpaque = 255;
inline constexpr uint8_t kNeutralChroma = 128;

// The transforms work on samples less this (T.81, A.3.1).
inline constexpr int kLevelShift = 128;

struct Rgba {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = kOpaque;

  friend constexpr bool operator==(Rgba, Rgba) = default;
};

struct Ycc {
  uint8_t y = 0;
  uint8_t cb = kNeutralChroma;
  uint8_t cr = kNeutralChroma;

  friend constexpr bool operator==(Ycc, Ycc) = default;
};

constexpr uint8_t clamp_sample(int value) {
  return static_cast<uint8_t>(std::min(std::max(value, 0), 255));
}

// The JFIF factors 1.402 and 1.772 in 14 fractional bits, 0.34414 and 0.71414 in 15.
inline constexpr int kCrToRed = 22971;
inline constexpr int kCbToBlue = 29033;
inline constexpr int kCbToGreen = -11277;
inline constexpr int kCrToGreen = -23401;

// What a pair of chroma samples adds to the luma in each channel.
struct ChromaOffsets {
  int16_t r;
  int16_t g;
  int16_t b;
};

// (CbFactor * cb + CrFactor * cr) / 2^Bits, rounded, for cb and cr from -128 to 128. Splitting each
// factor at its eighth bit keeps every step within 16 bits, which doubles the pixels per vector.
template <int CbFactor, int CrFactor, int Bits>
constexpr int16_t weigh_chroma(int16_t cb, int16_t cr) {
  constexpr int kCbHigh = (CbFactor + 128) >> 8, kCbLow = CbFactor - 256 * kCbHigh;
  constexpr int kCrHigh = (CrFactor + 128) >> 8, kCrLow = CrFactor - 256 * kCrHigh;
  const auto high = static_cast<int16_t>(kCbHigh * cb + kCrHigh * cr);
  const auto low = static_cast<int16_t>(kCbLow * cb + kCrLow * cr);
  return static_cast<int16_t>(high + (low >> 8) + (1 << (Bits - 9))) >> (Bits - 8);
}

template <int Neutral = kNeutralChroma>
constexpr ChromaOffsets chroma_offsets(uint8_t cb_sample, uint8_t cr_sample) {
  const auto cb = static_cast<int16_t>(cb_sample - Neutral);
  const auto cr = static_cast<int16_t>(cr_sample - Neutral);
  return {weigh_chroma<0, kCrToRed, 14>(cb, cr), weigh_chroma<kCbToGreen, kCrToGreen, 15>(cb, cr),
          weigh_chroma<kCbToBlue, 0, 14>(cb, cr)};
}

constexpr Rgba add_chroma(uint8_t y, ChromaOffsets add) {
  const auto channel = [y](int16_t offset) {
    return static_cast<uint8_t>(std::min<int16_t>(std::max<int16_t>(y + offset, 0), 255));
  };
  return {channel(add.r), channel(add.g), channel(add.b)};
}

// The conversion of the decoder's YUV output and of the encoder's RGB565 and RGB888 input: 12
// fractional bits, truncated. It needs no clamp. Channels of 0..255 vectorise best as 16 bits.
struct TruncatingRgb {
  static constexpr int kRedToLuma = 1225;

  int16_t r, g, b;

  constexpr uint8_t luma(int red_to_luma = kRedToLuma) const {
    return (red_to_luma * r + 2404 * g + 467 * b) >> 12;
  }
  constexpr uint8_t cb() const { return ((2048 * b - 691 * r - 1357 * g) >> 12) + kNeutralChroma; }
  constexpr uint8_t cr() const { return ((2048 * r - 1715 * g - 333 * b) >> 12) + kNeutralChroma; }
};

constexpr Ycc rgb_to_ycc_truncated(Rgba pixel) {
  const TruncatingRgb rgb{pixel.r, pixel.g, pixel.b};
  return {rgb.luma(), rgb.cb(), rgb.cr()};
}

// The inks are inverted, as Adobe files store them: 255 is none.
constexpr Rgba cmyk_to_rgb(uint8_t c, uint8_t m, uint8_t y, uint8_t k) {
  const auto darken = [k](uint8_t ink) {
    return static_cast<uint8_t>(static_cast<uint16_t>(ink * k) / 255);
  };
  return {darken(c), darken(m), darken(y)};
}

// Each base is 255 plus the offset that neutral chroma gives, since the chroma is not centred here.
constexpr Rgba ycck_to_rgb(Ycc pixel, uint8_t k) {
  const auto channel = [&](int base, int offset) {
    return static_cast<uint8_t>(clamp_sample(base - (pixel.y + offset)) * k >> 8);
  };
  return {channel(433, (kCrToRed * pixel.cr + (1 << 13)) >> 14),
          channel(120, (kCbToGreen * pixel.cb + kCrToGreen * pixel.cr + (1 << 14)) >> 15),
          channel(481, (kCbToBlue * pixel.cb + (1 << 13)) >> 14)};
}

constexpr uint16_t pack_rgb565(Rgba pixel) {
  return static_cast<uint16_t>((pixel.r & 0xF8) << 8 | (pixel.g & 0xFC) << 3 | pixel.b >> 3);
}

// The low bits of each channel are 0.
constexpr Rgba unpack_rgb565(uint16_t word) {
  return {static_cast<uint8_t>(word >> 8 & 0xF8), static_cast<uint8_t>(word >> 3 & 0xFC),
          static_cast<uint8_t>(word << 3)};
}

// One pixel of an RGB format, at any alignment. A format without alpha loads as opaque.
template <PixelFormat Format>
struct RgbPixel {
  static_assert(is_rgb(Format));

  static constexpr int kBytes = rgb_pixel_bytes(Format);
  static constexpr bool kIs565 = kBytes == 2 || Format == XJPEG_RGB565A8;
  static constexpr bool kHasAlpha = kBytes == 4 || Format == XJPEG_RGB565A8;

  // Byte positions. Those of the colours mean nothing in the 565 formats.
  static constexpr int kAlpha = Format == XJPEG_ARGB8888 ? 0 : kBytes - 1;
  static constexpr int kGreen = Format == XJPEG_ARGB8888 ? 2 : 1;
  static constexpr int kRed = Format == XJPEG_BGRA8888 ? kGreen + 1 : kGreen - 1;
  static constexpr int kBlue = 2 * kGreen - kRed;

  static Rgba load(const uint8_t* from) {
    Rgba pixel;
    if constexpr (Format == XJPEG_RGB565A8) {
      // Byte by byte, low byte first: words that lie three bytes apart do not vectorise.
      const Rgba low = unpack_rgb565(from[0]), high = unpack_rgb565(from[1] << 8);
      pixel = {high.r, static_cast<uint8_t>(high.g | low.g), low.b};
    } else if constexpr (kIs565) {
      pixel = unpack_rgb565(load_unaligned<uint16_t>(from));
    } else {
      pixel = {from[kRed], from[kGreen], from[kBlue]};
    }
    if constexpr (kHasAlpha) pixel.a = from[kAlpha];
    return pixel;
  }

  static void store(uint8_t* to, Rgba pixel) {
    if constexpr (kBytes == 4) {
      // As two 16-bit halves, which vectorise to half the shuffles of four bytes.
      static_assert(std::endian::native == std::endian::little);
      uint8_t bytes[kBytes] = {};
      bytes[kRed] = pixel.r, bytes[kGreen] = pixel.g, bytes[kBlue] = pixel.b;
      bytes[kAlpha] = pixel.a;
      store_unaligned<uint16_t>(to, bytes[0] | bytes[1] << 8);
      store_unaligned<uint16_t>(to + 2, bytes[2] | bytes[3] << 8);
    } else if constexpr (kIs565) {
      store_unaligned(to, pack_rgb565(pixel));
      if constexpr (kHasAlpha) to[kAlpha] = pixel.a;
    } else {
      to[kRed] = pixel.r;
      to[kGreen] = pixel.g;
      to[kBlue] = pixel.b;
    }
  }
};

}  // namespace xjpeg
