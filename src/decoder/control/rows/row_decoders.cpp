#include "decoder/control/rows/row_decoders.h"

#include <algorithm>

#include "decoder/control/rows/dc_pool.h"
#include "decoder/control/rows/mid_point.h"
#include "decoder/control/rows/sample_sinks.h"
#include "decoder/entropy/progressive.h"
#include "decoder/output/idct.h"

namespace xjpeg {
namespace {

constexpr int32_t kLastReducedKernel = 6;

// Whether the frame is one scan of luma sampled h x v and two chroma components sampled 1 x 1.
bool has_sampling(const JpegInfo& ji, int h, int v) {
  const ComponentInfo& luma = ji.frame.comp_info[0];
  return ji.frame.num_components == 3 && ji.scan.header.comps_in_scan == 3 && luma.h_samp == h &&
         luma.v_samp == v && ji.scan.blocks_in_mcu == h * v + 2;
}

IMcuRowDecoder* pooling_decoder(const JpegInfo& ji) {
  if (ji.geometry.scale.scale_code == kSixteenthScale) {
    if (has_sampling(ji, 2, 2)) return DORVJ_DecodeSingleiMcuResize16_YUV420;
    if (has_sampling(ji, 2, 1)) return DORVJ_DecodeSingleiMcuResize16_YUV422H2V1;
    if (has_sampling(ji, 1, 1)) return DORVJ_DecodeSingleiMcuResize16_YUV444;
  }
  return DORVJ_DecodeSingleiMcuResizeMore16;
}

DecodeStatus decode_reduced_row(JpegInfo* ji, SampleRows* lists) {
  const Scale scale = ji->geometry.scale;
  if (ji->frame.progressive()) {
    return run_generic(DORVJ_DecodeSingleiMcuResizeNto1, ji, lists, DORVJ_ProgDecodeMcu);
  }
  if (scale.scale_num != 1) {
    return run_generic(DORVJ_DecodeSingleiMcuResizeNto1, ji, lists, scaled_mcu_decoder(*ji));
  }
  if (ji->geometry.onepass) return DORVJ_DecompressOnepass(ji, lists);
  switch (scale.scale_code) {
    case kFullScale:
      return DecodeStatus::kError;
    case kHalfScale:
      return DORVJ_DecodeSingleiMcuResize2to1(ji, lists);
    case kQuarterScale:
      return DORVJ_DecodeSingleiMcuResize4to1(ji, lists);
    case kEighthScale:
      return DORVJ_DecodeSingleiMcuResize8to1(ji, lists);
    default:
      return pooling_decoder(*ji)(ji, lists);
  }
}

DecodeStatus decode_sixteenth(JpegInfo* ji, SampleRows* lists) {
  return pool_strip(*ji, lists, {scaled_mcu_decoder(*ji)}, Pooling::kByPosition);
}

}  // namespace

// Below 1/4 the plain decoder refuses a DC term that 8-bit samples cannot give, which only damage
// makes; the decoder that may take the chunk scanners' records takes any term.
McuDecodeFn scaled_mcu_decoder(const JpegInfo& ji) {
  switch (ji.geometry.scale.block_samples()) {
    case 1:
      return ji.dual.records.empty() ? DORVJ_DecodeMcu_8to1 : DORVJ_DecodeMcu_8to1_dual;
    case 2:
      return DORVJ_DecodeMcu_4to1;
    case kBlockSide:
      return DORVJ_DecodeMcu;
    default:
      return DORVJ_DecodeMcu_2to1;
  }
}

// The scaled decoder keeps only the first coefficients of each block, from which the one-pass
// transforms (up to the whole block for a subsampled component) render the inside of the picture
// closely enough. But the blocks of the last column, and of the MCU rows that reach the bottom,
// hold the encoder's padding beyond the edge, and the step from the picture to that padding puts
// much of their energy into the high frequencies: without those the pixels beside the edge would
// ripple. So those MCUs are decoded whole.
McuDecoders onepass_decoders(const JpegInfo& ji, McuDecodeFn scaled) {
  const bool near_bottom = strip_top(ji) > ji.geometry.source.bottom() - ji.frame.mcu_height_px();
  return {.inside = near_bottom ? DORVJ_DecodeMcu : scaled, .last_column = DORVJ_DecodeMcu};
}

DecodeStatus DORVJ_DecodeSingleiMcu(JpegInfo* ji, SampleRows* lists) {
  record_mid_point_if_due(*ji);
  return finish_imcu_row(*ji, transform_imcu_row(*ji, lists, {DORVJ_DecodeMcu}));
}

DecodeStatus DORVJ_DecodeSingleiMcu_resize(JpegInfo* ji, SampleRows* lists) {
  record_mid_point_if_due(*ji);
  return finish_imcu_row(*ji, decode_reduced_row(ji, lists));
}

DecodeStatus DORVJ_DecompressOnepass(JpegInfo* ji, SampleRows* lists) {
  return transform_imcu_row(*ji, lists, onepass_decoders(*ji, scaled_mcu_decoder(*ji)));
}

DecodeStatus DORVJ_DecodeSingleiMcuResize2to1(JpegInfo* ji, SampleRows* lists) {
  return transform_imcu_row(*ji, lists, {DORVJ_DecodeMcu_2to1});
}

DecodeStatus DORVJ_DecodeSingleiMcuResize4to1(JpegInfo* ji, SampleRows* lists) {
  return transform_imcu_row(*ji, lists, {DORVJ_DecodeMcu_4to1});
}

DecodeStatus DORVJ_DecodeSingleiMcuResize8to1(JpegInfo* ji, SampleRows* lists) {
  return transform_imcu_row(*ji, lists, {scaled_mcu_decoder(*ji)});
}

DecodeStatus DORVJ_DecodeSingleiMcuResize8to1_YUV420(JpegInfo* ji, SampleRows* lists) {
  return DORVJ_DecodeSingleiMcuResize8to1(ji, lists);
}

DecodeStatus DORVJ_DecodeSingleiMcuResize8to1_YUV422H2V1(JpegInfo* ji, SampleRows* lists) {
  return DORVJ_DecodeSingleiMcuResize8to1(ji, lists);
}

DecodeStatus DORVJ_DecodeSingleiMcuResize8to1_YUV444(JpegInfo* ji, SampleRows* lists) {
  return DORVJ_DecodeSingleiMcuResize8to1(ji, lists);
}

DecodeStatus DORVJ_DecodeSingleiMcuResizeMore16(JpegInfo* ji, SampleRows* lists) {
  return pool_strip(*ji, lists, {scaled_mcu_decoder(*ji)}, Pooling::kByPlace);
}

DecodeStatus DORVJ_DecodeSingleiMcuResize16_YUV420(JpegInfo* ji, SampleRows* lists) {
  return decode_sixteenth(ji, lists);
}

DecodeStatus DORVJ_DecodeSingleiMcuResize16_YUV422H2V1(JpegInfo* ji, SampleRows* lists) {
  return decode_sixteenth(ji, lists);
}

DecodeStatus DORVJ_DecodeSingleiMcuResize16_YUV444(JpegInfo* ji, SampleRows* lists) {
  return decode_sixteenth(ji, lists);
}

// A progressive DC scan has nothing to skip, so its decoder serves outside the output too.
XJPEG_GENERIC_ROW_DECODER(DORVJ_DecodeSingleiMcuResizeNto1) {
  return transform_imcu_row(
      *ji, lists, {.inside = mcu, .outside = ji->frame.progressive() ? mcu : DORVJ_SkipMcu});
}

IdctFn DORVJ_GetDctMethod2to1() { return DORVJ_DoIdct_4x4; }
IdctFn DORVJ_GetDctMethod4to1() { return DORVJ_DoIdct_2x2; }
IdctFn DORVJ_GetDctMethod8to1() { return DORVJ_DoIdct_1x1; }
IdctFn DORVJ_GetDctMethod8to3() { return nullptr; }

int32_t DORVJ_GetDctMethodIndexFirst() { return 0; }
int32_t DORVJ_GetDctMethodIndex(int32_t index) { return std::min(index, kLastReducedKernel); }

}  // namespace xjpeg
