// Whether the resizers' kernels have hand-written forms here.
#pragma once

#include "kernels/cpu.h"

namespace xjpeg {

// On ARM they do; for the other processors the compiler vectorises the resizers' own loops well
// enough, and those are quicker than the kernels' portable forms.
#ifdef XJPEG_KERNELS_NEON
inline constexpr bool kResizeKernelsHandWritten = true;
#else
inline constexpr bool kResizeKernelsHandWritten = false;
#endif

}  // namespace xjpeg
