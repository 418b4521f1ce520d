// The accurate inverse DCT of a block whose coefficients all lie in its 4x4 corner, and not all in
// its first row: more than half of the blocks of a photo at quality 90. Both of its passes take
// four inputs instead of eight, and on x86 it costs about half of libjpeg-turbo's AVX2 kernel,
// which transforms all 64. The NEON form is in corner_idct_neon.cpp.
#pragma once

#include <cstdint>

#include "kernels/cpu.h"

#if defined(XJPEG_KERNELS_X86) || defined(XJPEG_KERNELS_NEON)

namespace xjpeg {

// Writes the block, byte for byte as libjpeg-turbo's accurate kernels would, and returns true when
// every coefficient outside the corner is zero, some lies below its first row, and the processor
// has AVX2 or NEON. Otherwise it writes nothing and returns false. The arguments are those of a
// BlockIdct.
bool corner_idct(const void* table, const int16_t* coef, uint8_t* const* rows, uint32_t column);

// corner_idct where it takes the block, and libjpeg-turbo's accurate kernel where it does not. On
// arm64 the arguments stay in the registers that they came in on the way to either.
void corner_or_accurate(const void* table, const int16_t* coef, uint8_t* const* rows,
                        uint32_t column);

// Whether the decoder should offer blocks to corner_idct. On 32-bit ARM, libjpeg-turbo's kernel
// takes such blocks in fewer instructions than ours (a 5184x3456 photo at 4:2:0 took 291 M
// instructions with it and 295 M with ours), so there ours is only built and tested.
#if defined(XJPEG_KERNELS_NEON) && !defined(__aarch64__)
inline constexpr bool kCornerIdctPays = false;
#else
inline constexpr bool kCornerIdctPays = true;
#endif

}  // namespace xjpeg

#endif
