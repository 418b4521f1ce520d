// The plain loop of the quarter halves, and the choice of their form.
#include "kernels/resize/quarter_halves.h"

#include "kernels/resize/hand_written.h"

namespace xjpeg {
namespace {

// Halves rows of samples by adding up a quarter of each of four neighbours, byte by byte. The
// sample size is a template argument, so the run-time size selects one of three loops before any
// work starts. The public function takes AVX2 where the load-time flag allows it and this loop
// otherwise, on ARM too.
template <size_t kSampleBytes>
XJPEG_INLINE void quarters_loop(const uint8_t* __restrict upper, const uint8_t* __restrict lower,
                                uint8_t* __restrict out, size_t count) {
  for (size_t n = 0; n < count; ++n) {
    for (size_t byte = 0; byte < kSampleBytes; ++byte) {
      // With two-byte samples, byte 1 of output 1 comes from bytes 5 and 7 of each row.
      const size_t left = 2 * kSampleBytes * n + byte, right = left + kSampleBytes;
      out[kSampleBytes * n + byte] = static_cast<uint8_t>((upper[left] >> 2) + (upper[right] >> 2) +
                                                          (lower[left] >> 2) + (lower[right] >> 2));
    }
  }
}

}  // namespace

void portable::halve_quarters(const uint8_t* upper, const uint8_t* lower, uint8_t* out,
                              size_t count, size_t sample_bytes) {
  switch (sample_bytes) {
    case 1:
      return vectorized<quarters_loop<1>>(upper, lower, out, count);
    case 2:
      return vectorized<quarters_loop<2>>(upper, lower, out, count);
    // A size other than 1 or 2 is treated as 4, without a check.
    default:
      return vectorized<quarters_loop<4>>(upper, lower, out, count);
  }
}

void halve_quarters(const uint8_t* upper, const uint8_t* lower, uint8_t* out, size_t count,
                    size_t sample_bytes) {
#ifdef XJPEG_KERNELS_X86
  if (kAvx2Halves) return avx2::halve_quarters(upper, lower, out, count, sample_bytes);
#endif
  portable::halve_quarters(upper, lower, out, count, sample_bytes);
}

}  // namespace xjpeg
