// The converters with averaged chroma on NEON, 16 pixels of each row at a time.
#include "kernels/encode/ycc_420.h"

#ifdef XJPEG_KERNELS_NEON
#include <arm_neon.h>

#include <cstddef>

namespace xjpeg {
namespace {

constexpr uint32_t kStep = 16;  // pixels of a row, which give 8 chroma samples

// Eight pixels, one channel to a register.
struct Channels {
  uint16x8_t r, g, b;
};

uint16x4_t low(uint16x8_t x) { return vget_low_u16(x); }
uint16x4_t high(uint16x8_t x) { return vget_high_u16(x); }

// The weights but the chroma half, as lanes of two registers, so that each product is one
// multiply-by-lane instruction.
alignas(8) constexpr uint16_t kWeights[] = {
    jfif::kRedToLuma, jfif::kGreenToLuma, jfif::kBlueToLuma, 0,
    jfif::kRedToBlue, jfif::kGreenToBlue, jfif::kGreenToRed, jfif::kBlueToRed,
};
static_assert(jfif::kBlueToBlue == jfif::kRedToRed);

struct Weights {
  uint16x4_t first = vld1_u16(kWeights), second = vld1_u16(kWeights + 4);
};

// The rounding shift adds the formula's half.
XJPEG_INLINE uint8x8_t luma(const Channels& c, const Weights& w) {
  const auto half = [&w](uint16x4_t r, uint16x4_t g, uint16x4_t b) {
    uint32x4_t sum = vmull_lane_u16(r, w.first, 0);
    sum = vmlal_lane_u16(sum, g, w.first, 1);
    sum = vmlal_lane_u16(sum, b, w.first, 2);
    return vrshrn_n_u32(sum, 16);
  };
  return vmovn_u16(
      vcombine_u16(half(low(c.r), low(c.g), low(c.b)), half(high(c.r), high(c.g), high(c.b))));
}

// A chroma sample of each pixel: one channel at half weight less two weighted channels, whose
// lanes of the second register are kMinusA and kMinusB, then the bias, adding which gives the top
// half in the same instruction. The sum is never negative, so unsigned arithmetic gives it exactly.
template <int kMinusA, int kMinusB>
XJPEG_INLINE uint16x8_t chroma(uint16x8_t plus, uint16x8_t a, uint16x8_t b, const Weights& w) {
  static_assert(jfif::kBlueToBlue == 1 << 15);
  const uint32x4_t bias = vdupq_n_u32(jfif::kChromaBias);
  const auto half = [&](uint16x4_t p, uint16x4_t x, uint16x4_t y) {
    uint32x4_t sum = vshll_n_u16(p, 15);
    sum = vmlsl_lane_u16(sum, x, w.second, kMinusA);
    sum = vmlsl_lane_u16(sum, y, w.second, kMinusB);
    return vaddhn_u32(sum, bias);
  };
  return vcombine_u16(half(low(plus), low(a), low(b)), half(high(plus), high(a), high(b)));
}

// The sums of neighbouring samples, in order.
XJPEG_INLINE uint16x8_t pair_sums(uint16x8_t first, uint16x8_t second) {
#ifdef __aarch64__
  return vpaddq_u16(first, second);
#else
  return vcombine_u16(vpadd_u16(low(first), high(first)), vpadd_u16(low(second), high(second)));
#endif
}

template <int kRed, int kBlue>
void rgb_to_ycc_420(uint32_t width, const uint8_t* const* pixels, uint8_t* const* luma_rows,
                    uint8_t* cb, uint8_t* cr, RgbToYcc420* finish) {
  // 1 for the even outputs and 2 for the odd ones, as average_2x2 adds them.
  const uint16x8_t bias = vreinterpretq_u16_u32(vdupq_n_u32(2 << 16 | 1));
  const Weights weights;
  uint32_t x = 0;
  for (; x + kStep <= width; x += kStep) {
    uint16x8_t blue = bias, red = bias;
    for (int row = 0; row < 2; ++row) {
      const uint8x16x4_t quads = vld4q_u8(pixels[row] + size_t{4} * x);
      const uint8x16_t r = quads.val[kRed], g = quads.val[1], b = quads.val[kBlue];
      const Channels left = {vmovl_u8(vget_low_u8(r)), vmovl_u8(vget_low_u8(g)),
                             vmovl_u8(vget_low_u8(b))};
      const Channels right = {vmovl_u8(vget_high_u8(r)), vmovl_u8(vget_high_u8(g)),
                              vmovl_u8(vget_high_u8(b))};
      vst1q_u8(luma_rows[row] + x, vcombine_u8(luma(left, weights), luma(right, weights)));
      blue += pair_sums(chroma<0, 1>(left.b, left.r, left.g, weights),
                        chroma<0, 1>(right.b, right.r, right.g, weights));
      red += pair_sums(chroma<2, 3>(left.r, left.g, left.b, weights),
                       chroma<2, 3>(right.r, right.g, right.b, weights));
    }
    vst1_u8(cb + x / 2, vshrn_n_u16(blue, 2));
    vst1_u8(cr + x / 2, vshrn_n_u16(red, 2));
  }
  // Whole steps keep the biases in step.
  const uint8_t* rest[] = {pixels[0] + size_t{4} * x, pixels[1] + size_t{4} * x};
  uint8_t* luma_rest[] = {luma_rows[0] + x, luma_rows[1] + x};
  if (x < width) finish(width - x, rest, luma_rest, cb + x / 2, cr + x / 2);
}

}  // namespace

void neon::rgbx_to_ycc_420(uint32_t width, const uint8_t* const* pixels, uint8_t* const* luma,
                           uint8_t* cb, uint8_t* cr) {
  rgb_to_ycc_420<0, 2>(width, pixels, luma, cb, cr, portable::rgbx_to_ycc_420);
}

void neon::bgrx_to_ycc_420(uint32_t width, const uint8_t* const* pixels, uint8_t* const* luma,
                           uint8_t* cb, uint8_t* cr) {
  rgb_to_ycc_420<2, 0>(width, pixels, luma, cb, cr, portable::bgrx_to_ycc_420);
}

}  // namespace xjpeg
#endif
