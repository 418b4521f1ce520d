// The accurate inverse DCT of a block whose coefficients all lie in its 4x4 corner: more than half
// of the blocks of a photo at quality 90. Both of its passes take four inputs instead of eight,
// and on x86 it costs about half of libjpeg-turbo's AVX2 kernel, which transforms all 64. The NEON
// form is in corner_idct_neon.cpp; kernel_set.h says where the decoder takes either.
#pragma once

#include <cstdint>

#include "kernels/cpu.h"
#include "kernels/decode/block_idct.h"

namespace xjpeg {

// The arguments are those of a BlockIdct. A kernel writes the block, byte for byte as
// libjpeg-turbo's accurate kernels would, and returns true when every coefficient outside the
// corner is zero and, where kTakesFirstRowAlone is false, some lies below its first row.
// Otherwise it writes nothing and returns false.
using CornerIdct = bool(const void* table, const int16_t* coef, uint8_t* const* rows,
                        uint32_t column);

// Each form comes with corner_or_accurate: the corner transform where it takes the block, and
// libjpeg-turbo's accurate kernel of the same unit where it does not. On arm64 the arguments stay
// in the registers that they came in on the way to either, where a caller of the two in turn saved
// and restored them around the first.
#if defined(XJPEG_KERNELS_X86)
namespace avx2 {
// libjpeg-turbo's AVX2 kernel shifts the first row of a block with nothing below it into place in
// 16 bits, which wraps where our packs saturate.
inline constexpr bool kTakesFirstRowAlone = false;
CornerIdct corner_idct;
BlockIdct corner_or_accurate;
}  // namespace avx2
#elif defined(XJPEG_KERNELS_NEON)
namespace neon {
// Our narrowing between the passes wraps as libjpeg-turbo's NEON kernel does, so its bytes are
// ours for such a block too: 5 % of a photo's blocks.
inline constexpr bool kTakesFirstRowAlone = true;
CornerIdct corner_idct;
BlockIdct corner_or_accurate;
// corner_idct() of a block that the caller knows to have every coefficient in the corner, without
// the test.
BlockIdct corner_only;
}  // namespace neon
#endif

}  // namespace xjpeg
