/*
 * Decodes one iMCU row of a region child by giving the MCU walk a pair of decoders: one for the
 * MCUs inside, and a region form for the MCU at which the map lets the row be entered. The two
 * dispatchers choose the pair by scale and then finish the row.
 */
#include "decoder/control/rows/region_rows.h"

#include "decoder/control/rows/dc_pool.h"
#include "decoder/control/rows/row_decoders.h"
#include "decoder/control/rows/sample_sinks.h"

namespace xjpeg {

IMcuRowDecoder* const pRegionDecodingResize[] = {
    DORVJ_RegionDecodeSingleiMcuResize2to1,   DORVJ_RegionDecodeSingleiMcuResize2to1,
    DORVJ_RegionDecodeSingleiMcuResize4to1,   DORVJ_RegionDecodeSingleiMcuResize8to1,
    DORVJ_RegionDecodeSingleiMcuResizeMore16, DORVJ_RegionDecodeSingleiMcuResizeMore16,
    DORVJ_RegionDecodeSingleiMcuResizeMore16,
};

DecodeStatus DORVJ_RegionDecodeSingleiMcu(JpegInfo* ji, SampleRows* lists) {
  return finish_imcu_row(*ji,
                         transform_imcu_row(*ji, lists, {DORVJ_DecodeMcu, DORVJ_DecodeMcuRegion}));
}

DecodeStatus DORVJ_RegionDecodeSingleiMcu_resize(JpegInfo* ji, SampleRows* lists) {
  const Scale scale = ji->geometry.scale;
  IMcuRowDecoder* decode =
      pRegionDecodingResize[scale.scale_num == 1 ? scale.scale_code : kHalfScale];
  // A numerator other than 1, as in 3/8, uses the 1/2 entry of the table. The one-pass decoder,
  // when set, overrides whatever the table gave.
  return finish_imcu_row(
      *ji, (ji->geometry.onepass ? DORVJ_RegionDecompressOnepass : decode)(ji, lists));
}

DecodeStatus DORVJ_RegionDecompressOnepass(JpegInfo* ji, SampleRows* lists) {
  McuDecoders decoders = onepass_decoders(*ji, scaled_mcu_decoder(*ji));
  // The entry MCU must be decoded as fully as its place demands: whole near the bottom, where
  // onepass_decoders already chose the whole decoder, and whole in the last column. In a scan 20
  // MCUs wide, that is an entry at column 19.
  if (decoders.inside == DORVJ_DecodeMcu || map_entry_column(*ji) == ji->scan.mcus.width - 1) {
    decoders.enter = DORVJ_DecodeMcuRegion;
  } else {
    const bool half = ji->geometry.scale.scale_code == kHalfScale;
    decoders.enter = half ? DORVJ_DecodeMcu_2to1Region : DORVJ_DecodeMcu_4to1Region;
  }
  return transform_imcu_row(*ji, lists, decoders);
}

DecodeStatus DORVJ_RegionDecodeSingleiMcuResize2to1(JpegInfo* ji, SampleRows* lists) {
  return transform_imcu_row(*ji, lists, {DORVJ_DecodeMcu_2to1, DORVJ_DecodeMcu_2to1Region});
}

DecodeStatus DORVJ_RegionDecodeSingleiMcuResize4to1(JpegInfo* ji, SampleRows* lists) {
  return transform_imcu_row(*ji, lists, {DORVJ_DecodeMcu_4to1, DORVJ_DecodeMcu_4to1Region});
}

DecodeStatus DORVJ_RegionDecodeSingleiMcuResize8to1(JpegInfo* ji, SampleRows* lists) {
  return transform_imcu_row(*ji, lists, {DORVJ_DecodeMcu_8to1, DORVJ_DecodeMcu_8to1Region});
}

DecodeStatus DORVJ_RegionDecodeSingleiMcuResizeMore16(JpegInfo* ji, SampleRows* lists) {
  // The MCUs are decoded as for 1/8, and the pool then reduces them to the smaller scale.
  return pool_strip(*ji, lists, {DORVJ_DecodeMcu_8to1, DORVJ_DecodeMcu_8to1Region},
                    Pooling::kByPlace);
}

}  // namespace xjpeg
