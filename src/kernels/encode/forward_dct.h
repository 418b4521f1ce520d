// Forward DCTs of level-shifted 8 x 8 blocks, in place and in row-major order.
#pragma once

#include <cstdint>

#include "kernels/cpu.h"

namespace xjpeg {

// The encoder's transform of `count` consecutive blocks: the accurate integer DCT, giving 8 times
// the coefficients of T.81 A.3.3. Rows 0 and 4 of the result are truncated where the usual form
// rounds them; stored files depend on that.
void portable_fdct_islow(int16_t* blocks, uint32_t count);
#if defined(XJPEG_KERNELS_X86)
void sse2_fdct_islow(int16_t* blocks, uint32_t count);
void avx2_fdct_islow(int16_t* blocks, uint32_t count);
#elif defined(XJPEG_KERNELS_NEON)
void neon_fdct_islow(int16_t* blocks, uint32_t count);
#endif

// The same transform of the samples less 128, with the quantiser's division in its last pass.
#if defined(XJPEG_KERNELS_X86)
// Of `count` consecutive blocks, in place.
void avx2_quantized_fdct_islow(int16_t* blocks, uint32_t count, const uint16_t* divisors);
#elif defined(XJPEG_KERNELS_NEON)
// Of `count` blocks side by side, from rows[r][column + c] on.
void neon_transform_blocks(const uint8_t* const* rows, uint32_t column, const uint16_t* divisors,
                           int16_t* blocks, uint32_t count);
#endif

// The same transform with every output rounded.
void rounded_fdct_islow(int16_t* block);

// The Arai-Agui-Nakajima transform with 8-bit constants. Its outputs still carry that algorithm's
// per-coefficient scale factors.
void fast_fdct(int16_t* block);

}  // namespace xjpeg
