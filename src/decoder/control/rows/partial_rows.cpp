/*
 * Decodes one iMCU row of a rectangle by pairing an MCU decoder with either the MCU walk or the DC
 * pool, the choice resting on the output geometry.
 */
#include "decoder/control/rows/partial_rows.h"

#include "decoder/control/rows/dc_pool.h"
#include "decoder/control/rows/sample_sinks.h"

namespace xjpeg {
namespace {

// The one-pass test comes first and so wins over pooling. Scale 1/8 takes the Nto1 route, where
// transform_imcu_row picks the DC-only sink by itself.
GenericRowDecoder* reduced_decoder(const OutputGeometry& geometry) {
  if (geometry.onepass) return DORVJ_PartialDecompressOnepass;
  if (geometry.scale.pooled_blocks() > 1) return DORVJ_PartialDecodeSingleiMcuResizeMore16;
  return DORVJ_PartialDecodeSingleiMcuResizeNto1;
}

}  // namespace

DecodeStatus DORVJ_PartialDecodeSingleiMcu(JpegInfo* ji, SampleRows* lists) {
  return finish_imcu_row(*ji, transform_imcu_row(*ji, lists, {DORVJ_DecodeMcu}));
}

DecodeStatus DORVJ_PartialDecodeSingleiMcu_resize(JpegInfo* ji, SampleRows* lists) {
  return finish_imcu_row(
      *ji, run_generic(reduced_decoder(ji->geometry), ji, lists, scaled_mcu_decoder(*ji)));
}

XJPEG_GENERIC_ROW_DECODER(DORVJ_PartialDecompressOnepass) {
  return transform_imcu_row(*ji, lists, onepass_decoders(*ji, mcu));
}

XJPEG_GENERIC_ROW_DECODER(DORVJ_PartialDecodeSingleiMcuResizeNto1) {
  return transform_imcu_row(*ji, lists, {mcu});
}

XJPEG_GENERIC_ROW_DECODER(DORVJ_PartialDecodeSingleiMcuResize8to1) {
  // Fixes the DC-only sink without looking at the scale, so it suits only a pass whose blocks each
  // give one sample.
  return walk_imcu_row(*ji, {mcu}, TransformSink<true>(*ji, lists));
}

XJPEG_GENERIC_ROW_DECODER(DORVJ_PartialDecodeSingleiMcuResizeMore16) {
  return pool_strip(*ji, lists, {mcu}, Pooling::kByPlace);
}

}  // namespace xjpeg
