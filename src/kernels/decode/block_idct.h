// libjpeg-turbo's inverse DCTs, and their portable twins.
//
// Each reads 64 coefficients and 64 16-bit multipliers, both on a kVectorBytes boundary, and writes
// its samples, centred on 128 and saturated, to rows[r][column + c]. The twins give the same bytes
// for every block that an encoder can produce; on others the vector code wraps at 16 bits.
#pragma once

#include <cstdint>

#include "kernels/cpu.h"

namespace xjpeg {

using BlockIdct = void(const void* table, const int16_t* coef, uint8_t* const* rows,
                       uint32_t column);

namespace portable {
BlockIdct idct_accurate;  // 8x8
BlockIdct idct_fast;      // 8x8; the multipliers carry the AAN factors, with 2 fractional bits
BlockIdct idct_half;      // 4x4, from all frequencies
BlockIdct idct_quarter;   // 2x2, from all frequencies
}  // namespace portable

#if defined(XJPEG_KERNELS_X86)

extern "C" BlockIdct jsimd_idct_islow_avx2, jsimd_idct_islow_sse2, jsimd_idct_ifast_sse2,
    jsimd_idct_4x4_sse2, jsimd_idct_2x2_sse2;

inline constexpr BlockIdct* idct_fast = jsimd_idct_ifast_sse2;
inline constexpr BlockIdct* idct_half = jsimd_idct_4x4_sse2;
inline constexpr BlockIdct* idct_quarter = jsimd_idct_2x2_sse2;

#elif defined(XJPEG_KERNELS_NEON)

extern "C" BlockIdct jsimd_idct_islow_neon, jsimd_idct_ifast_neon, jsimd_idct_4x4_neon,
    jsimd_idct_2x2_neon;

inline constexpr BlockIdct* idct_fast = jsimd_idct_ifast_neon;
inline constexpr BlockIdct* idct_half = jsimd_idct_4x4_neon;
inline constexpr BlockIdct* idct_quarter = jsimd_idct_2x2_neon;

// Our own kernels of the decoder's reduced sizes, from the corner of the coefficients that they
// name. They wrap at 32 bits as the portable kernels do, and clamp the ten bits above the output's
// place.
namespace neon {
BlockIdct idct_4x4;  // 32-bit multipliers
BlockIdct idct_8x4;  // 16-bit multipliers
}  // namespace neon

#endif

// A kernel of the reduced size Width x Height that takes the place of the decoder's own transform
// of that size, or null where that serves.
template <int Width, int Height>
inline constexpr BlockIdct* kReducedIdct = nullptr;

#if defined(XJPEG_KERNELS_NEON)
template <>
inline constexpr BlockIdct* kReducedIdct<4, 4> = neon::idct_4x4;
template <>
inline constexpr BlockIdct* kReducedIdct<8, 4> = neon::idct_8x4;
#endif

#if defined(XJPEG_PORTABLE_KERNELS)

using portable::idct_fast;
using portable::idct_half;
using portable::idct_quarter;

#endif

}  // namespace xjpeg
