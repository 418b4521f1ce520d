// The gathered means on NEON, by table look-ups over the 32 bytes that a group reads.
#include "kernels/resize/gathered_means.h"

#ifdef XJPEG_KERNELS_NEON
#include <arm_neon.h>

#include <span>

namespace xjpeg::neon {
namespace {

// Makes the 16 output bytes of a group at once: it loads 32 bytes of each row, picks the four
// sources of every output by table look-ups, combines them in registers and stores one vector.
// Both kernels share that loop and supply only the arithmetic. The window type and its two helpers
// hide the difference between arm64 and armv7. All 32 bytes are loaded whichever indices a group
// uses, so both rows must be readable that far from its source.
static_assert(GatherGroup::kBytes == 16 && GatherGroup::kReach == 32);

#ifdef __aarch64__
using Window = uint8x16x2_t;

XJPEG_INLINE Window load_window(const uint8_t* from) { return vld1q_u8_x2(from); }

XJPEG_INLINE uint8x16_t look_up(const Window& window, uint8x16_t at) {
  return vqtbl2q_u8(window, at);
}
#else
// armv7 looks up 8 bytes at a time, in tables of up to four registers of 8.
using Window = uint8x8x4_t;

// The four registers stay in ascending order, so an index means the same byte as on arm64: 20 is
// byte 4 of the third register.
XJPEG_INLINE Window load_window(const uint8_t* from) {
  const uint8x16_t left = vld1q_u8(from), right = vld1q_u8(from + sizeof left);
  return {{vget_low_u8(left), vget_high_u8(left), vget_low_u8(right), vget_high_u8(right)}};
}

// Each half of the indices searches the whole window, so any output can draw on any of its 32
// bytes.
XJPEG_INLINE uint8x16_t look_up(const Window& window, uint8x16_t at) {
  return vcombine_u8(vtbl4_u8(window, vget_low_u8(at)), vtbl4_u8(window, vget_high_u8(at)));
}
#endif

// Calls combine(a, b, c, d) for each group, with its four source bytes in registers, and stores
// what it gives.
template <class Combine>
XJPEG_INLINE void gather(const uint8_t* upper, const uint8_t* lower, const GatherGroup* groups,
                         size_t count, uint8_t* out, Combine combine) {
  for (const GatherGroup& group : std::span(groups, count)) {
    const Window above = load_window(upper + group.source);
    const Window below = load_window(lower + group.source);
    const uint8x16_t first = vld1q_u8(group.first.data());
    const uint8x16_t second = vld1q_u8(group.second.data());
    vst1q_u8(out + group.output, combine(look_up(above, first), look_up(above, second),
                                         look_up(below, first), look_up(below, second)));
  }
}

}  // namespace

void sum_quarters(const uint8_t* upper, const uint8_t* lower, const GatherGroup* groups,
                  size_t count, uint8_t* out) {
  gather(upper, lower, groups, count, out,
         [](uint8x16_t a, uint8x16_t b, uint8x16_t c, uint8x16_t d) {
           // Each step shifts a source right by 2 and adds it to the running sum, which never
           // passes 252, so the 8-bit lanes cannot overflow.
           return vsraq_n_u8(vsraq_n_u8(vsraq_n_u8(vshrq_n_u8(a, 2), b, 2), c, 2), d, 2);
         });
}

void mean_pixel_bytes(const uint8_t* upper, const uint8_t* lower, const GatherGroup* groups,
                      size_t count, int alpha, uint8_t* out) {
  // Sets byte alpha of each 32-bit word and leaves the others zero: alpha 1 gives 0x0000FF00.
  const uint8x16_t opaque = vreinterpretq_u8_u32(vdupq_n_u32(0xFFu << 8 * alpha));
  gather(upper, lower, groups, count, out,
         [opaque](uint8x16_t a, uint8x16_t b, uint8x16_t c, uint8x16_t d) {
           // Four bytes add up to as much as 1020, so they are summed in 16-bit lanes, 8 outputs
           // at a time.
           const auto sum = [&](auto half) {
             return vaddw_u8(vaddw_u8(vaddl_u8(half(a), half(b)), half(c)), half(d));
           };
           const uint16x8_t low = sum([](uint8x16_t v) { return vget_low_u8(v); });
           const uint16x8_t high = sum([](uint8x16_t v) { return vget_high_u8(v); });
           // The narrowing shift divides by 4, and 1020 / 4 = 255 fits a byte again. The OR then
           // overrides the mean in the alpha bytes only.
           return vorrq_u8(vcombine_u8(vshrn_n_u16(low, 2), vshrn_n_u16(high, 2)), opaque);
         });
}

}  // namespace xjpeg::neon
#endif
