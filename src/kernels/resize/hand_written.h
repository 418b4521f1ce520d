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

// The halving kernels have AVX2 forms too, which beat the compiler's forms of those loops on x86.
// Whether the processor takes them is read once, when the library loads, as the resizers ask for
// each run of a row. ARM halves planes by the resizers' own loop, which NEON takes as it is.
#ifdef XJPEG_KERNELS_X86
extern const bool kAvx2Halves;
#else
inline constexpr bool kAvx2Halves = false;
#endif

inline bool pixel_halving_hand_written() { return kResizeKernelsHandWritten || kAvx2Halves; }
inline bool quarter_halving_hand_written() { return kAvx2Halves; }

}  // namespace xjpeg
