// The decoder's kernels that exist once per processor, in one table that is chosen once, when the
// library loads. Every set gives the same bytes; the portable one is what the others are held to.
#pragma once

#include "kernels/cpu.h"
#include "kernels/decode/block_idct.h"
#include "kernels/decode/corner_idct.h"
#include "kernels/decode/pixel_rows.h"

namespace xjpeg {

struct DecodeKernels {
  // Converts a row to one of the 32-bit formats.
  using YccToPixels = void(PixelFormat format, const YccRow& row, uint8_t* pixels);

  BlockIdct* accurate;  // 8x8 from all 64 coefficients
  // 8x8 from the 4x4 corner, or null. On x86 it takes about half the time of libjpeg-turbo's AVX2
  // kernel, and more than half of the blocks of a photo at quality 90.
  CornerIdct* corner;
  YccToPixels* ycc_to_pixels;
};

inline constexpr DecodeKernels kPortableDecodeKernels = {
    .accurate = portable::idct_accurate,
    .corner = nullptr,
    .ycc_to_pixels = portable::ycc_to_pixels,
};

#if defined(XJPEG_KERNELS_X86)

inline constexpr DecodeKernels kSse2DecodeKernels = {
    .accurate = jsimd_idct_islow_sse2,
    .corner = nullptr,
    .ycc_to_pixels = sse2::ycc_to_pixels,
};

inline constexpr DecodeKernels kAvx2DecodeKernels = {
    .accurate = jsimd_idct_islow_avx2,
    .corner = avx2::corner_idct,
    .ycc_to_pixels = avx2::ycc_to_pixels,
};

// The set for this processor. Its entries are called through pointers, which costs the load that
// a test of the processor would.
extern const DecodeKernels& kDecodeKernels;

#elif defined(XJPEG_KERNELS_NEON)

inline constexpr DecodeKernels kNeonDecodeKernels = {
    .accurate = jsimd_idct_islow_neon,
    .corner = nullptr,
    .ycc_to_pixels = neon::ycc_to_pixels,
};

// A constant, so that the compiler calls its entries directly and leaves out those that are null.
inline constexpr const DecodeKernels& kDecodeKernels = kNeonDecodeKernels;

#else

inline constexpr const DecodeKernels& kDecodeKernels = kPortableDecodeKernels;

#endif

}  // namespace xjpeg
