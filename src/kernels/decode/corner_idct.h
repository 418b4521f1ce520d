// The accurate inverse DCT of a block whose coefficients all lie in its 4x4 corner, and not all in
// its first row: more than half of the blocks of a photo at quality 90. Both of its passes take
// four inputs instead of eight, and on x86 it costs about half of libjpeg-turbo's AVX2 kernel,
// which transforms all 64.
#pragma once

#include <cstdint>

#include "kernels/cpu.h"

namespace xjpeg {

// The arguments are those of a BlockIdct. A kernel writes the block, byte for byte as
// libjpeg-turbo's accurate kernels would, and returns true when every coefficient outside the
// corner is zero and some lies below its first row. Otherwise it writes nothing and returns false.
using CornerIdct = bool(const void* table, const int16_t* coef, uint8_t* const* rows,
                        uint32_t column);

#ifdef XJPEG_KERNELS_X86
namespace avx2 {
CornerIdct corner_idct;
}
#endif

}  // namespace xjpeg
