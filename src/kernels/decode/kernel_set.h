// The decoder's kernels that exist once per processor, in one table that is chosen once, when the
// library loads. Every set gives the same bytes; the portable one is what the others are held to.
#pragma once

#include "kernels/cpu.h"
#include "kernels/decode/block_idct.h"
#include "kernels/decode/corner_idct.h"
#include "kernels/decode/pixel_rows.h"

namespace xjpeg {

struct DecodeKernels {
  // Converts a row to an RGB format.
  using YccToPixels = void(PixelFormat format, const YccRow& row, uint8_t* pixels);
  // Converts two rows that share their chroma, as ycc_to_pixel_pair() takes them.
  using YccPairToPixels = void(PixelFormat format, const YccRow& row, const uint8_t* y_next,
                               uint8_t* pixels, uint8_t* pixels_next);

  BlockIdct* accurate;  // 8x8 from all 64 coefficients
  // 8x8 from all 64 coefficients of a block that has one of the two lowest frequencies. Where it
  // pays, the corner transform takes those whose coefficients all lie in the 4x4 corner: on x86 it
  // takes about half the time of libjpeg-turbo's AVX2 kernel, and more than half of the blocks of
  // a photo at quality 90.
  BlockIdct* corner_or_accurate;
  // 8x8 from a block that the caller knows to have all its coefficients in the 4x4 corner. Null
  // where the corner transform is missing, or where no caller knows that.
  BlockIdct* corner_only;
  YccToPixels* ycc_to_pixels;
  // Null where a pair is two calls of ycc_to_pixels.
  YccPairToPixels* ycc_to_pixel_pair;
};

inline constexpr DecodeKernels kPortableDecodeKernels = {
    .accurate = portable::idct_accurate,
    .corner_or_accurate = portable::idct_accurate,
    .corner_only = nullptr,
    .ycc_to_pixels = portable::ycc_to_pixels,
    .ycc_to_pixel_pair = nullptr,
};

#if defined(XJPEG_KERNELS_X86)

// The corner transform needs AVX2.
inline constexpr DecodeKernels kSse2DecodeKernels = {
    .accurate = jsimd_idct_islow_sse2,
    .corner_or_accurate = jsimd_idct_islow_sse2,
    .corner_only = nullptr,
    .ycc_to_pixels = sse2::ycc_to_pixels,
    .ycc_to_pixel_pair = sse2::ycc_to_pixel_pair,
};

// Colour: our kernels in place of libjpeg-turbo's for every row. Sampled by perf (the clock, on
// one core of an AMD EPYC) over a benchmark run of the decode to RGBA, medians of five runs of
// the samples in the conversion, libjpeg-turbo's then ours: the 5184x3456 photo at 4:2:0 252, 213;
// its 2048x1536 cuts as saved 137, 115, at 4:2:2 q95 103, 97, at 4:4:4 q98 72, 63; the photo to
// RGB565, where the other choice is our plain loop, 242, 145. The stores of the pixels bound
// both: streaming them past the caches gained nothing measurable.
inline constexpr DecodeKernels kAvx2DecodeKernels = {
    .accurate = jsimd_idct_islow_avx2,
    .corner_or_accurate = avx2::corner_or_accurate,
    .corner_only = nullptr,
    .ycc_to_pixels = avx2::ycc_to_pixels,
    .ycc_to_pixel_pair = avx2::ycc_to_pixel_pair,
};

// The set for this processor. Its entries are called through pointers, which costs the load that
// a test of the processor would.
extern const DecodeKernels& kDecodeKernels;

#elif defined(XJPEG_KERNELS_NEON)

// Whether our corner transform takes blocks before libjpeg-turbo's kernel. Counted under qemu on a
// full-size decode to RGBA of a 5184x3456 photo at 4:2:0: on armv7 the decode takes 269.63 M
// instructions with it and 282.54 M with libjpeg-turbo's kernel alone. On arm64 its first form
// took 278.57 M where that kernel took 292.95 M, and this one takes 250.45 M where the first took
// 259.72 M.
inline constexpr bool kCornerIdctPays = true;

// Colour: our kernels convert rows in place of libjpeg-turbo's wherever they cost fewer
// instructions. Counted under qemu, in M instructions of the conversion, on the 5184x3456 4:2:0
// photo decoded to RGBA and on 2048x1536 cuts of it at 4:2:2 q95 and 4:4:4 q98, libjpeg-turbo's
// then ours; to RGB565, which libjpeg-turbo's kernels do not write, our plain loop then ours:
//   arm64: 4:2:0 43.18, 29.22 (the decode 259.72, 245.58); 4:2:2 9.29, 8.44; 4:4:4 9.50, 9.30;
//          RGB565 4:2:2 14.22, 10.02; 4:4:4 18.22, 11.67.
//   armv7: 4:2:0 43.75, 32.85 (the decode 282.54, 271.48); 4:2:2 8.90, 8.82; 4:4:4 10.89, 11.84;
//          RGB565 4:2:2 19.06, 11.28; 4:4:4 23.35, 13.23.
// So armv7 keeps libjpeg-turbo's for 32-bit rows of full chroma.
#if defined(__aarch64__)
inline constexpr DecodeKernels::YccToPixels* kNeonYccToPixels = neon::ycc_to_pixels;
#else
inline constexpr DecodeKernels::YccToPixels* kNeonYccToPixels = neon::ycc_to_pixels_but_full_chroma;
#endif

inline constexpr DecodeKernels kNeonDecodeKernels = {
    .accurate = jsimd_idct_islow_neon,
    .corner_or_accurate = kCornerIdctPays ? neon::corner_or_accurate : jsimd_idct_islow_neon,
    .corner_only = kCornerIdctPays ? neon::corner_only : nullptr,
    .ycc_to_pixels = kNeonYccToPixels,
    .ycc_to_pixel_pair = neon::ycc_to_pixel_pair,
};

// A constant, so that the compiler calls its entries directly and leaves out those that are null.
inline constexpr const DecodeKernels& kDecodeKernels = kNeonDecodeKernels;

#else

inline constexpr const DecodeKernels& kDecodeKernels = kPortableDecodeKernels;

#endif

}  // namespace xjpeg
