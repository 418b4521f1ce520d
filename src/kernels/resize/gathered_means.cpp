// The plain loops of the gathered means, and the choice of their form.
#include "kernels/resize/gathered_means.h"

#include <span>

namespace xjpeg {
namespace {

// Resamples pairs of rows through groups that name, for each output byte, two positions used in
// both rows. One loop walks the groups and fetches the bytes, and the two kernels differ only in
// the rule they hand it for combining four of them. The unqualified functions pass straight to the
// NEON forms where those are built and to these loops elsewhere.
constexpr size_t kPixelBytes = 4;

// Calls combine(a, b, c, d, n) for byte n of each group, with its four source bytes, and stores
// what it gives.
template <class Combine>
void gather(const uint8_t* upper, const uint8_t* lower, const GatherGroup* groups, size_t count,
            uint8_t* out, Combine combine) {
  // Groups are taken in order, so where the outputs of two overlap, the bytes of the later one
  // stay.
  for (const GatherGroup& group : std::span(groups, count)) {
    const uint8_t* above = upper + group.source;
    const uint8_t* below = lower + group.source;
    for (size_t n = 0; n < GatherGroup::kBytes; ++n) {
      const uint8_t first = group.first[n], second = group.second[n];
      out[group.output + n] = static_cast<uint8_t>(
          combine(above[first], above[second], below[first], below[second], n));
    }
  }
}

}  // namespace

void portable::sum_quarters(const uint8_t* upper, const uint8_t* lower, const GatherGroup* groups,
                            size_t count, uint8_t* out) {
  gather(upper, lower, groups, count, out,
         [](uint32_t a, uint32_t b, uint32_t c, uint32_t d, size_t) {
           // Each byte is shifted before the addition, so the sum is at most 4 x 63 = 252 and fits
           // a byte. Four bytes of 3 give 0, where a mean would give 3.
           return (a >> 2) + (b >> 2) + (c >> 2) + (d >> 2);
         });
}

void portable::mean_pixel_bytes(const uint8_t* upper, const uint8_t* lower,
                                const GatherGroup* groups, size_t count, int alpha, uint8_t* out) {
  gather(upper, lower, groups, count, out,
         [alpha](uint32_t a, uint32_t b, uint32_t c, uint32_t d, size_t n) {
           // n counts from the group's start, which matches places within a pixel only because
           // output offsets are multiples of 4: with alpha 3, bytes 3, 7, 11 and 15 become 0xFF.
           return n % kPixelBytes == static_cast<size_t>(alpha) ? 0xFF : (a + b + c + d) / 4;
         });
}

void sum_quarters(const uint8_t* upper, const uint8_t* lower, const GatherGroup* groups,
                  size_t count, uint8_t* out) {
#ifdef XJPEG_KERNELS_NEON
  neon::sum_quarters(upper, lower, groups, count, out);
#else
  portable::sum_quarters(upper, lower, groups, count, out);
#endif
}

void mean_pixel_bytes(const uint8_t* upper, const uint8_t* lower, const GatherGroup* groups,
                      size_t count, int alpha, uint8_t* out) {
#ifdef XJPEG_KERNELS_NEON
  neon::mean_pixel_bytes(upper, lower, groups, count, alpha, out);
#else
  portable::mean_pixel_bytes(upper, lower, groups, count, alpha, out);
#endif
}

}  // namespace xjpeg
