// The accurate inverse DCT of a block whose coefficients all lie in its 4x4 corner, and not all in
// its first row: more than half of the blocks of a photo at quality 90. Both of its passes take
// four inputs instead of eight, and on x86 it costs about half of libjpeg-turbo's AVX2 kernel,
// which transforms all 64.
#pragma once

#include <cstdint>

#include "kernels/cpu.h"

#ifdef XJPEG_KERNELS_X86

namespace xjpeg {

// Writes the block, byte for byte as libjpeg-turbo's accurate kernels would, and returns true when
// every coefficient outside the corner is zero, some lies below its first row, and the processor
// has AVX2. Otherwise it writes nothing and returns false. The arguments are those of a BlockIdct.
bool corner_idct(const void* table, const int16_t* coef, uint8_t* const* rows, uint32_t column);

}  // namespace xjpeg

#endif
