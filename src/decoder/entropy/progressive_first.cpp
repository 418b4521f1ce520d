// The first scan of a band: the top bits of its coefficients (T.81 G.1.2.1 and G.1.2.2).
#include "decoder/entropy/coefficient_places.h"
#include "decoder/entropy/end_of_band.h"
#include "decoder/entropy/mcu_frame.h"
#include "decoder/entropy/progressive.h"

namespace xjpeg {
namespace {

XJPEG_INLINE bool decode_dc_first(JpegInfo& ji, Block** blocks) {
  BitReader reader(ji);
  const int shift = ji.scan.header.Al;
  for (const McuBlock& block : ji.scan.blocks()) {
    (*blocks++)[0] = static_cast<Block>(decode_dc(reader, block, ji.entropy.progress) << shift);
  }
  return reader.finish();
}

// An AC scan has one block in each MCU.
XJPEG_INLINE bool decode_ac_first(JpegInfo& ji, Block** blocks) {
  uint16_t& eob_run = ji.entropy.progress.eob_run;
  if (eob_run != 0) {
    --eob_run;
    return true;
  }

  BitReader reader(ji);
  const DerivedTbl& table = *ji.scan.block[0].ac_table;
  const size_t last = ji.scan.header.Se;
  const int shift = ji.scan.header.Al;
  Block* block = blocks[0];
  CoefficientMask nonzero = 0;
  for (size_t k = ji.scan.header.Ss; k <= last; ++k) {
    const Code code = reader.decode(table);
    k += code.run();
    if (code.has_value()) [[likely]] {
      block[kPlaces.index[k]] = static_cast<Block>(reader.receive<kWithValue>(code) << shift);
      nonzero |= kPlaces.bit[k];
      continue;
    }
    reader.drop(code.total_bits());
    if (ends_block(code)) {
      eob_run = static_cast<uint16_t>(end_of_band_run(reader, code) - 1);
      break;
    }
  }
  *ji.imcu.nonzero |= nonzero;
  return reader.finish();
}

}  // namespace

int DORVJ_ProgDecodeMcu_DC(JpegInfo* ji, Block** blocks) {
  return decode_mcu<decode_dc_first>(ji, blocks);
}

int DORVJ_ProgDecodeMcu_DCScan(JpegInfo* ji, Block** blocks) {
  return recording_snapshots<DORVJ_ProgDecodeMcu_DC>(ji, blocks);
}

int DORVJ_ProgDecodeMcu_DCRegion(JpegInfo* ji, Block** blocks) {
  return entering_from_map<DORVJ_ProgDecodeMcu_DC>(ji, blocks);
}

int DORVJ_ProgDecodeMcu_AC(JpegInfo* ji, Block** blocks) {
  return decode_mcu<decode_ac_first>(ji, blocks);
}

int DORVJ_ProgDecodeMcu_ACScan(JpegInfo* ji, Block** blocks) {
  return recording_snapshots<DORVJ_ProgDecodeMcu_AC>(ji, blocks);
}

int DORVJ_ProgDecodeMcu_ACRegion(JpegInfo* ji, Block** blocks) {
  return entering_from_map<DORVJ_ProgDecodeMcu_AC>(ji, blocks);
}

int DORVJ_ProgDecodeMcu(JpegInfo* ji, Block** blocks) {
  return (ji->scan.header.codes_ac() ? DORVJ_ProgDecodeMcu_AC : DORVJ_ProgDecodeMcu_DC)(ji, blocks);
}

}  // namespace xjpeg
