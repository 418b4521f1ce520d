// The vector kernel sets: libjpeg-turbo's routines around our own forward DCT and quantiser, and on
// NEON and AVX2 our own block coder and 4:2:0 converters. SSE2 keeps libjpeg-turbo's converter,
// with our averaging apart, and its coder.
#include "kernels/encode/block_coder.h"
#include "kernels/encode/forward_dct.h"
#include "kernels/encode/kernel_set.h"

namespace xjpeg {

#if defined(XJPEG_KERNELS_X86)

extern "C" {
EncodeKernels::RgbToYcc jsimd_extrgbx_ycc_convert_sse2, jsimd_extbgrx_ycc_convert_sse2;
EncodeKernels::RgbToYcc jsimd_extrgbx_ycc_convert_avx2, jsimd_extbgrx_ycc_convert_avx2;
EncodeKernels::LevelShift jsimd_convsamp_sse2;
EncodeKernels::Quantize jsimd_quantize_sse2, jsimd_quantize_avx2;
EncodeKernels::EncodeBlock jsimd_huff_encode_one_block_sse2;
}

const EncodeKernels kSse2EncodeKernels = {
    .rgbx_to_ycc = jsimd_extrgbx_ycc_convert_sse2,
    .bgrx_to_ycc = jsimd_extbgrx_ycc_convert_sse2,
    .rgbx_to_ycc_420 = nullptr,
    .bgrx_to_ycc_420 = nullptr,
    .level_shift = jsimd_convsamp_sse2,
    .forward_dct = sse2_fdct_islow,
    .quantize = jsimd_quantize_sse2,
    .transform = transform_in_steps<jsimd_convsamp_sse2, sse2_fdct_islow, jsimd_quantize_sse2>,
    .encode_block = jsimd_huff_encode_one_block_sse2,
};

const EncodeKernels kAvx2EncodeKernels = {
    .rgbx_to_ycc = jsimd_extrgbx_ycc_convert_avx2,
    .bgrx_to_ycc = jsimd_extbgrx_ycc_convert_avx2,
    // Two rows of 4000 pixels, one core of a Zen 3: 3.1 us, against 3.8 for libjpeg-turbo's
    // converter on each row and our averaging after.
    .rgbx_to_ycc_420 = avx2::rgbx_to_ycc_420,
    .bgrx_to_ycc_420 = avx2::bgrx_to_ycc_420,
    .level_shift = avx2_level_shift,
    .forward_dct = avx2_fdct_islow,
    .quantize = jsimd_quantize_avx2,
    .transform = avx2_transform,
    // 4096 synthetic blocks of about 9, 20 and 32 coefficients, one core of a Zen 3, best of three
    // rounds: 42, 83 and 125 ns a block, against 47, 89 and 155 for libjpeg-turbo's SSE2 coder,
    // which SSE2 alone keeps, as it needs neither BMI nor LZCNT.
    .encode_block = avx2_encode_block,
};

const EncodeKernels& kEncodeKernels =
    has_avx2_when_loading() ? kAvx2EncodeKernels : kSse2EncodeKernels;

#elif defined(XJPEG_KERNELS_NEON)

extern "C" {
EncodeKernels::RgbToYcc jsimd_extrgbx_ycc_convert_neon, jsimd_extbgrx_ycc_convert_neon;
EncodeKernels::LevelShift jsimd_convsamp_neon;
EncodeKernels::Quantize jsimd_quantize_neon;
}

const EncodeKernels kNeonEncodeKernels = {
    .rgbx_to_ycc = jsimd_extrgbx_ycc_convert_neon,
    .bgrx_to_ycc = jsimd_extbgrx_ycc_convert_neon,
    .rgbx_to_ycc_420 = neon::rgbx_to_ycc_420,
    .bgrx_to_ycc_420 = neon::bgrx_to_ycc_420,
    .level_shift = jsimd_convsamp_neon,
    .forward_dct = neon_fdct_islow,
    .quantize = jsimd_quantize_neon,
    .transform = neon_transform_blocks,
    .encode_block = neon_encode_block,
};

#endif

}  // namespace xjpeg
