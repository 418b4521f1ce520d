// YCbCr rows into RGB pixels on NEON: a row a call at 4:4:4 and 4:2:2, and at 4:2:0 two rows that
// share their chroma, whose offsets are worked out once for both. Each offset is the one that
// chroma_offsets() gives, so every byte equals the portable loop's, and libjpeg-turbo's.
#include "kernels/decode/pixel_rows.h"

#ifdef XJPEG_KERNELS_NEON

#include <arm_neon.h>

#include "kernels/decode/ycc_steps.h"

namespace xjpeg {
namespace {

// Samples in a vector.
constexpr int kVector = 16;

using ycc_steps::kCbToBlueFraction;
using ycc_steps::kCrToRedFraction;
using ycc_steps::kGreenBits;

// What eight chroma pairs add to the luma of their pixels.
struct Offsets {
  int16x8_t red, green, blue;
};

// The four factors, in one register that the multiplies take by lane.
enum Factor { kGreenOfCb, kGreenOfCr, kRedOfCr, kBlueOfCb };
alignas(8) constexpr int16_t kFactors[] = {kCbToGreen, kCrToGreen, kCrToRedFraction,
                                           kCbToBlueFraction};

XJPEG_INLINE int16x4_t factors() { return vld1_s16(kFactors); }

XJPEG_INLINE int16x4_t green_of(int16x4_t cb, int16x4_t cr, int16x4_t k) {
  return vrshrn_n_s32(vmlal_lane_s16(vmull_lane_s16(cb, k, kGreenOfCb), cr, k, kGreenOfCr),
                      kGreenBits);
}

// Eight chroma samples less 128, from the lower or the upper half of sixteen.
XJPEG_INLINE int16x8_t centred_low(uint8x16_t samples) {
  return vreinterpretq_s16_u16(vsubl_u8(vget_low_u8(samples), vdup_n_u8(kNeutralChroma)));
}

XJPEG_INLINE int16x8_t centred_high(uint8x16_t samples) {
#if defined(__aarch64__)
  // Widening the upper half in place saves moving it down first.
  return vreinterpretq_s16_u16(vsubl_high_u8(samples, vdupq_n_u8(kNeutralChroma)));
#else
  return vreinterpretq_s16_u16(vsubl_u8(vget_high_u8(samples), vdup_n_u8(kNeutralChroma)));
#endif
}

XJPEG_INLINE Offsets weigh(int16x8_t cb, int16x8_t cr) {
  const int16x4_t k = factors();
  return {vaddq_s16(cr, vqrdmulhq_lane_s16(cr, k, kRedOfCr)),
          vcombine_s16(green_of(vget_low_s16(cb), vget_low_s16(cr), k),
                       green_of(vget_high_s16(cb), vget_high_s16(cr), k)),
          vaddq_s16(cb, vqrdmulhq_lane_s16(cb, k, kBlueOfCb))};
}

// The top bits of each channel, red highest, in 16-bit words.
XJPEG_INLINE uint16x8_t pack_565(uint8x8_t r, uint8x8_t g, uint8x8_t b) {
  constexpr int kByte = 8, kGreenShift = 5, kBlueShift = 11;
  const uint16x8_t red = vshll_n_u8(r, kByte);
  const uint16x8_t green = vsriq_n_u16(red, vshll_n_u8(g, kByte), kGreenShift);
  return vsriq_n_u16(green, vshll_n_u8(b, kByte), kBlueShift);
}

// Sixteen pixels.
template <PixelFormat Format>
XJPEG_INLINE void store(uint8_t* to, uint8x16_t r, uint8x16_t g, uint8x16_t b) {
  using Pixel = RgbPixel<Format>;
  if constexpr (Pixel::kBytes == 2) {
    vst1q_u16(reinterpret_cast<uint16_t*>(to),
              pack_565(vget_low_u8(r), vget_low_u8(g), vget_low_u8(b)));
    vst1q_u16(reinterpret_cast<uint16_t*>(to) + kVector / 2,
              pack_565(vget_high_u8(r), vget_high_u8(g), vget_high_u8(b)));
  } else {
    uint8x16x4_t bytes;
    bytes.val[Pixel::kRed] = r;
    bytes.val[Pixel::kGreen] = g;
    bytes.val[Pixel::kBlue] = b;
    bytes.val[Pixel::kAlpha] = vdupq_n_u8(kOpaque);
    vst4q_u8(to, bytes);
  }
}

// Sixteen sums clamped to 0..255.
XJPEG_INLINE uint8x16_t narrow(int16x8_t low, int16x8_t high) {
  const uint8x8_t first = vqmovun_s16(low);
#if defined(__aarch64__)
  // Narrowing into the upper half saves the move that joining two halves costs.
  return vqmovun_high_s16(first, high);
#else
  return vcombine_u8(first, vqmovun_s16(high));
#endif
}

// A step of 16 pixels with a chroma pair each.
struct FullChroma {
  static constexpr int kShift = 0;
  static constexpr int kPixels = kVector;

  Offsets low, high;  // of pixels 0 to 7 and 8 to 15

  template <PixelFormat>  // the same for every format
  XJPEG_INLINE static FullChroma at(const uint8_t* cb, const uint8_t* cr) {
    const uint8x16_t blue = vld1q_u8(cb), red = vld1q_u8(cr);
    return {weigh(centred_low(blue), centred_low(red)),
            weigh(centred_high(blue), centred_high(red))};
  }

  // y + offset, clamped. The sum lies within 16 bits, so adding the luma to the offset's bits as
  // unsigned gives the signed sum.
  XJPEG_INLINE static uint8x16_t add(uint8x16_t y, int16x8_t low, int16x8_t high) {
    const auto add_half = [](uint8x8_t luma, int16x8_t offset) {
      return vreinterpretq_s16_u16(vaddw_u8(vreinterpretq_u16_s16(offset), luma));
    };
    return narrow(add_half(vget_low_u8(y), low), add_half(vget_high_u8(y), high));
  }

  // Rows `y[i]` into `out[i]`.
  template <PixelFormat Format, int Rows>
  XJPEG_INLINE void write(const uint8_t* const* y, uint8_t* const* out) const {
    for (int i = 0; i < Rows; ++i) {
      const uint8x16_t luma = vld1q_u8(y[i]);
      store<Format>(out[i], add(luma, low.red, high.red), add(luma, low.green, high.green),
                    add(luma, low.blue, high.blue));
    }
  }
};

// An offset as what it adds and what it takes away, one of them 0: y + offset, clamped, is y plus
// the gain less the loss, clamped at each step. Each part fits a byte, so a vector holds sixteen,
// and a pixel costs two instructions a channel.
struct Split {
  uint8x16_t gain, loss;

  XJPEG_INLINE uint8x16_t apply(uint8x16_t y) const { return vqsubq_u8(vqaddq_u8(y, gain), loss); }
};

// Eight offsets, each for two pixels: a 16-bit lane with the offset, clamped to 0..255, in both
// bytes. Offsets lie within 16 bits, so the saturating shift clamps them.
XJPEG_INLINE uint8x16_t doubled(int16x8_t offsets) {
  constexpr int kByte = 8;
  const uint16x8_t high = vqshluq_n_s16(offsets, kByte);
  return vreinterpretq_u8_u16(vsriq_n_u16(high, high, kByte));
}

XJPEG_INLINE Split split(int16x8_t offsets) {
  return {doubled(offsets), doubled(vnegq_s16(offsets))};
}

// A step of 32 pixels, in which each two share a chroma pair. At 4:2:0 the two rows of a pair
// share the step too, so that its offsets cost a pixel a quarter of what they do at 4:4:4. Each
// half is split as the rows take it: gcc then keeps armv7's loop in its 16 registers.
struct HalfChroma {
  static constexpr int kShift = 1;
  static constexpr int kPixels = 2 * kVector;

  FullChroma each;  // the offsets of pixels 0 to 15 and of 16 to 31

  template <PixelFormat Format>
  XJPEG_INLINE static HalfChroma at(const uint8_t* cb, const uint8_t* cr) {
    return {FullChroma::at<Format>(cb, cr)};
  }

  template <PixelFormat Format, int Rows>
  XJPEG_INLINE void write(const uint8_t* const* y, uint8_t* const* out) const {
    constexpr int kHalfBytes = RgbPixel<Format>::kBytes * kVector;
    for (int half = 0; half < 2; ++half) {
      const Offsets& offsets = half ? each.high : each.low;
      const Split red = split(offsets.red), green = split(offsets.green);
      const Split blue = split(offsets.blue);
      for (int i = 0; i < Rows; ++i) {
        const uint8x16_t luma = vld1q_u8(y[i] + kVector * half);
        store<Format>(out[i] + kHalfBytes * half, red.apply(luma), green.apply(luma),
                      blue.apply(luma));
      }
    }
  }
};

template <PixelFormat Format, int Rows>
void convert_rows(const YccRow& row, const uint8_t* const* luma, uint8_t* const* out) {
  if (row.chroma_shift) {
    return ycc_steps::convert<Format, HalfChroma, Rows>(row, luma, out);
  }
  ycc_steps::convert<Format, FullChroma, Rows>(row, luma, out);
}

template <int Rows>
void convert_any(PixelFormat format, const YccRow& row, const uint8_t* const* luma,
                 uint8_t* const* out) {
  with_rgb_format(format, [&](auto known) { convert_rows<known(), Rows>(row, luma, out); });
}

}  // namespace

void neon::ycc_to_pixels(PixelFormat format, const YccRow& row, uint8_t* pixels) {
  convert_any<1>(format, row, &row.y, &pixels);
}

void neon::ycc_to_pixel_pair(PixelFormat format, const YccRow& row, const uint8_t* y_next,
                             uint8_t* pixels, uint8_t* pixels_next) {
  const uint8_t* const luma[] = {row.y, y_next};
  uint8_t* const out[] = {pixels, pixels_next};
  convert_any<2>(format, row, luma, out);
}

}  // namespace xjpeg

#endif
