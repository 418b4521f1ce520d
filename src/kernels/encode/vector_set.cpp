// The vector kernel sets: libjpeg-turbo's routines around our own forward DCT and block coder.
#include "kernels/encode/block_coder.h"
#include "kernels/encode/forward_dct.h"
#include "kernels/encode/kernel_set.h"

namespace xjpeg {

#if defined(XJPEG_KERNELS_X86)

extern "C" {
EncodeKernels::RgbToYcc jsimd_extrgbx_ycc_convert_sse2, jsimd_extbgrx_ycc_convert_sse2;
EncodeKernels::RgbToYcc jsimd_extrgbx_ycc_convert_avx2, jsimd_extbgrx_ycc_convert_avx2;
EncodeKernels::LevelShift jsimd_convsamp_sse2, jsimd_convsamp_avx2;
EncodeKernels::Quantize jsimd_quantize_sse2, jsimd_quantize_avx2;
EncodeKernels::EncodeBlock jsimd_huff_encode_one_block_sse2;
}

const EncodeKernels kSse2EncodeKernels = {
    .rgbx_to_ycc = jsimd_extrgbx_ycc_convert_sse2,
    .bgrx_to_ycc = jsimd_extbgrx_ycc_convert_sse2,
    .level_shift = jsimd_convsamp_sse2,
    .forward_dct = sse2_fdct_islow,
    .shifted_dct = nullptr,
    .quantize = jsimd_quantize_sse2,
    .encode_block = jsimd_huff_encode_one_block_sse2,
};

const EncodeKernels kAvx2EncodeKernels = {
    .rgbx_to_ycc = jsimd_extrgbx_ycc_convert_avx2,
    .bgrx_to_ycc = jsimd_extbgrx_ycc_convert_avx2,
    .level_shift = jsimd_convsamp_avx2,
    .forward_dct = avx2_fdct_islow,
    .shifted_dct = nullptr,
    .quantize = jsimd_quantize_avx2,
    .encode_block = avx2_encode_block,
};

#elif defined(XJPEG_KERNELS_NEON)

extern "C" {
EncodeKernels::RgbToYcc jsimd_extrgbx_ycc_convert_neon, jsimd_extbgrx_ycc_convert_neon;
EncodeKernels::LevelShift jsimd_convsamp_neon;
EncodeKernels::Quantize jsimd_quantize_neon;
}

const EncodeKernels kNeonEncodeKernels = {
    .rgbx_to_ycc = jsimd_extrgbx_ycc_convert_neon,
    .bgrx_to_ycc = jsimd_extbgrx_ycc_convert_neon,
    .level_shift = jsimd_convsamp_neon,
    .forward_dct = neon_fdct_islow,
    .shifted_dct = neon_shifted_fdct_islow,
    .quantize = jsimd_quantize_neon,
    .encode_block = neon_encode_block,
};

#endif

}  // namespace xjpeg
