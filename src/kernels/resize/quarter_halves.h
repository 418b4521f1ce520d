// The sums of quarters of neighbouring samples, which halve planes and interleaved chroma.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/cpu.h"

namespace xjpeg {

// Writes `count` samples of `sample_bytes` bytes (1, 2 or 4), each byte the sum of the same byte of
// four samples shifted right by 2, so at most 252: samples 2n and 2n + 1 of `upper` and of `lower`
// make output n.
using HalveQuartersFn = void(const uint8_t* upper, const uint8_t* lower, uint8_t* out, size_t count,
                             size_t sample_bytes);

HalveQuartersFn halve_quarters;
namespace portable {
HalveQuartersFn halve_quarters;
}
#ifdef XJPEG_KERNELS_X86
namespace avx2 {
HalveQuartersFn halve_quarters;
}
#endif

}  // namespace xjpeg
