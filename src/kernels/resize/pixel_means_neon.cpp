// The pixel means on NEON, where the compiler leaves the resizers' word loop scalar on arm64.
#include "kernels/resize/pixel_means.h"

#ifdef XJPEG_KERNELS_NEON
#include <arm_neon.h>

#include <cstddef>

namespace xjpeg::neon {
namespace {

constexpr size_t kPixelBytes = 4;
constexpr size_t kHalfStep = 8;  // outputs, from 16 pixels of each row

// The means of one byte of 8 outputs, from the same byte of 16 pixels in each row.
XJPEG_INLINE uint8x8_t means_of(uint8x16_t above, uint8x16_t below) {
  return vshrn_n_u16(vpadalq_u8(vpaddlq_u8(above), below), 2);
}

// The outputs 0 to 7 of the rows, with each byte in a register of its own. The alpha is known when
// the loop is compiled, so its byte costs no arithmetic.
template <int kAlpha>
XJPEG_INLINE uint8x8x4_t half_step(const uint8_t* upper, const uint8_t* lower) {
  const uint8x16x4_t above = vld4q_u8(upper), below = vld4q_u8(lower);
  uint8x8x4_t means;
  for (size_t byte = 0; byte < kPixelBytes; ++byte) {
    means.val[byte] = byte == kAlpha ? vdup_n_u8(0xFF) : means_of(above.val[byte], below.val[byte]);
  }
  return means;
}

// GCC moves the results of a step into the registers of its store. On arm64 a step of two halves
// has room to do so once for both, which saves more than it costs; on armv7 it does not.
#ifdef __aarch64__
constexpr size_t kStep = 2 * kHalfStep;
using StepMeans = uint8x16x4_t;

template <int kAlpha>
XJPEG_INLINE StepMeans step_means(const uint8_t* upper, const uint8_t* lower) {
  constexpr size_t kHalfStepBytes = 2 * kPixelBytes * kHalfStep;
  const uint8x8x4_t left = half_step<kAlpha>(upper, lower);
  const uint8x8x4_t right = half_step<kAlpha>(upper + kHalfStepBytes, lower + kHalfStepBytes);
  StepMeans means;
  for (size_t byte = 0; byte < kPixelBytes; ++byte) {
    means.val[byte] = vcombine_u8(left.val[byte], right.val[byte]);
  }
  return means;
}

XJPEG_INLINE void store(uint8_t* out, StepMeans means) { vst4q_u8(out, means); }
#else
constexpr size_t kStep = kHalfStep;
using StepMeans = uint8x8x4_t;

template <int kAlpha>
XJPEG_INLINE StepMeans step_means(const uint8_t* upper, const uint8_t* lower) {
  return half_step<kAlpha>(upper, lower);
}

XJPEG_INLINE void store(uint8_t* out, StepMeans means) { vst4_u8(out, means); }
#endif

template <int kAlpha>
void halve_with_alpha(const uint8_t* upper, const uint8_t* lower, uint8_t* out, uint32_t count) {
  if (count < kStep) return portable::halve_pixel_words(upper, lower, out, count, kAlpha);
  const auto means_at = [&](size_t n) {
    return step_means<kAlpha>(upper + 2 * kPixelBytes * n, lower + 2 * kPixelBytes * n);
  };
  // The last step ends with the row and takes again some outputs of the one before. It reads before
  // the loop writes, so that the output may lie over the upper row, as it may in the loop.
  const size_t last = count - kStep;
  const StepMeans last_means = means_at(last);
  for (size_t n = 0; n < last; n += kStep) store(out + kPixelBytes * n, means_at(n));
  store(out + kPixelBytes * last, last_means);
}

}  // namespace

void halve_pixel_words(const uint8_t* upper, const uint8_t* lower, uint8_t* out, uint32_t count,
                       int alpha) {
  using Loop = void(const uint8_t*, const uint8_t*, uint8_t*, uint32_t);
  static constexpr Loop* kLoops[kPixelBytes] = {halve_with_alpha<0>, halve_with_alpha<1>,
                                                halve_with_alpha<2>, halve_with_alpha<3>};
  kLoops[alpha](upper, lower, out, count);
}

}  // namespace xjpeg::neon
#endif
