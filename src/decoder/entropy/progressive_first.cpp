// The first scan of a band: the top bits of its coefficients (T.81 G.1.2.1 and G.1.2.2).
#include "decoder/entropy/coefficient_places.h"
#include "decoder/entropy/end_of_band.h"
#include "decoder/entropy/mcu_frame.h"
#include "decoder/entropy/progressive.h"

namespace xjpeg {
namespace {

// Decodes one MCU of a scan into shared blocks, either the DC term of each block or an AC band of
// a single block. Both decoders read through a BitReader and return what its finish() reports. The
// DC predictors and the end-of-band run outlive the MCU in ScanProgress, so MCUs must come in scan
// order or enter from the region map.
XJPEG_INLINE bool decode_dc_first(JpegInfo& ji, Block** blocks) {
  BitReader reader(ji);
  const int shift = ji.scan.header.Al;
  for (const McuBlock& block : ji.scan.blocks()) {
    (*blocks++)[0] = static_cast<Block>(decode_dc(reader, block, ji.entropy.progress) << shift);
  }
  return reader.finish();
}

// Where a first AC scan stands in its block.
struct FirstAcBlock {
  const DerivedTbl& table;
  Block* block;
  int shift;
  // The next zig-zag position to fill. A run can carry it past the band, even to 63 + 15 = 78,
  // which kPlaces maps to the last coefficient.
  size_t k;
  CoefficientMask nonzero = 0;
};

// Takes one code of the block, and says whether the block goes on. `kRefill` is as for
// BitReader::decode.
template <bool kRefill>
XJPEG_INLINE bool take_first_ac_code(BitReader& reader, FirstAcBlock& at, uint16_t& eob_run) {
  const Code code = reader.decode<kRefill>(at.table);
  at.k += code.run();
  if (code.has_value()) [[likely]] {
    at.block[kPlaces.index[at.k]] =
        static_cast<Block>(reader.receive<kWithValue>(code) << at.shift);
    at.nonzero |= kPlaces.bit[at.k];
    ++at.k;
    return true;
  }
  reader.drop(code.total_bits());
  if (ends_block(code)) {
    // This block is the first of the run, hence the 1 less: r = 2 with extra bits 3 covers 4 + 3 =
    // 7 blocks and leaves 6.
    eob_run = static_cast<uint16_t>(end_of_band_run(reader, code) - 1);
    return false;
  }
  // A ZRL passes 16 zeros: 15 came from its run above, and this is the last.
  ++at.k;
  return true;
}

// An AC scan has one block in each MCU.
XJPEG_INLINE bool decode_ac_first(JpegInfo& ji, Block** blocks) {
  uint16_t& eob_run = ji.entropy.progress.eob_run;
  // The block lies in a run begun earlier, so it takes no bits and needs no reader.
  if (eob_run != 0) {
    --eob_run;
    return true;
  }

  BitReader reader(ji);
  const size_t last = ji.scan.header.Se;
  FirstAcBlock at{*ji.scan.block[0].ac_table, blocks[0], ji.scan.header.Al,
                  static_cast<size_t>(ji.scan.header.Ss)};
  while (at.k <= last) {
    if (!take_first_ac_code<true>(reader, at, eob_run)) break;
    if constexpr (BitReader::kRefillsEveryOther) {
      // Goes without a refill, on the bits that the first code's refill left.
      if (at.k > last || !take_first_ac_code<false>(reader, at, eob_run)) break;
    }
  }
  *ji.imcu.nonzero |= at.nonzero;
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
