// Refinement scans: one more bit of every coefficient of a band (T.81 G.1.2.1 and G.1.2.3).
//
// An AC run counts only the coefficients that are still zero, and each other one that it passes has
// a correction bit. Neither needs a step per position of the band: a walk over it finds the end of
// a run at once, and the corrections are collected and applied in one loop, once the data of the
// block has proved whole.
#include <algorithm>
#include <cstdint>

#include "decoder/entropy/band_walks.h"
#include "decoder/entropy/coefficient_places.h"
#include "decoder/entropy/end_of_band.h"
#include "decoder/entropy/mcu_frame.h"
#include "decoder/entropy/progressive.h"
#include "kernels/bit_scan.h"

namespace xjpeg {
namespace {

XJPEG_INLINE bool refine_dc(JpegInfo& ji, Block** blocks) {
  BitReader reader(ji);
  uint32_t bits = reader.take(ji.scan.blocks_in_mcu);
  for (int b = ji.scan.blocks_in_mcu - 1; b >= 0; --b, bits >>= 1) {
    blocks[b][0] = static_cast<Block>(blocks[b][0] | (bits & 1) << ji.scan.header.Al);
  }
  return reader.finish();
}

// Places the coefficients that this scan makes non-zero, up to the end of the band or an
// end-of-band run, and returns their mask.
template <class Word>
XJPEG_INLINE CoefficientMask place_new_coefficients(JpegInfo& ji, BitReader& reader, BandWalk& walk,
                                                    Corrections<Word>& corrections, Block* block) {
  const DerivedTbl& table = *ji.scan.block[0].ac_table;
  const int step = 1 << ji.scan.header.Al;
  CoefficientMask placed = 0;
  while (!walk.empty()) {
    const Code code = reader.decode(table);
    if (code.has_value()) [[likely]] {
      const int value = reader.receive<kWithValue>(code) * step;
      int place = walk.pass(code.run());
      // A run past the band is damage; the value then lands just behind the band.
      if (walk.past_band(place)) [[unlikely]]
        place = std::min(ji.scan.header.Se + 1, kBlockSize - 1);
      block[kPlaces.index[place]] = static_cast<Block>(value);
      placed |= kPlaces.bit[place];
    } else {
      reader.drop(code.total_bits());
      if (ends_block(code)) {
        ji.entropy.progress.eob_run = static_cast<uint16_t>(end_of_band_run(reader, code));
        break;
      }
      walk.pass(code.run());
    }
    walk.correct(reader, corrections);
  }
  return placed;
}

// The block of an AC scan, whose earlier coefficients are `listed` and are no more than a `Word`
// has bits.
template <class Word>
XJPEG_INLINE bool refine_block(JpegInfo& ji, const BandWalk::Earlier& listed, Block* block) {
  const ScanHeader& scan = ji.scan.header;
  uint16_t& eob_run = ji.entropy.progress.eob_run;
  BitReader reader(ji);
  BandWalk walk(scan, listed);
  Corrections<Word> corrections;
  CoefficientMask placed = 0;
  if (eob_run == 0) placed = place_new_coefficients(ji, reader, walk, corrections, block);
  if (eob_run != 0) {
    walk.pass_rest();
    walk.correct(reader, corrections);
    --eob_run;
  }

  if (!reader.finish()) [[unlikely]] {  // leave the block as the earlier scans made it
    for_each_one(placed, [&](int position) { block[kPlaces.index[position]] = 0; });
    return false;
  }
  corrections.apply(listed.positions(), 1 << scan.Al, block);
  *ji.imcu.nonzero |= placed;
  return true;
}

// An AC scan has one block in each MCU.
XJPEG_INLINE bool refine_ac(JpegInfo& ji, Block** blocks) {
  uint16_t& eob_run = ji.entropy.progress.eob_run;
  const CoefficientMask earlier = *ji.imcu.nonzero & band_of(ji.scan.header);
  if (eob_run != 0 && earlier == 0) {
    --eob_run;
    return true;
  }

  const BandWalk::Earlier listed{earlier};
  if (kNarrowCorrections && listed.count() <= Corrections<uint32_t>::kWordBits) {
    return refine_block<uint32_t>(ji, listed, blocks[0]);
  }
  return refine_block<uint64_t>(ji, listed, blocks[0]);
}

}  // namespace

int DORVJ_ProgDecodeMcuRefine_DC(JpegInfo* ji, Block** blocks) {
  return decode_mcu<refine_dc>(ji, blocks);
}

int DORVJ_ProgDecodeMcuRefine_DCScan(JpegInfo* ji, Block** blocks) {
  return recording_snapshots<DORVJ_ProgDecodeMcuRefine_DC>(ji, blocks);
}

int DORVJ_ProgDecodeMcuRefine_DCRegion(JpegInfo* ji, Block** blocks) {
  return entering_from_map<DORVJ_ProgDecodeMcuRefine_DC>(ji, blocks);
}

int DORVJ_ProgDecodeMcuRefine_AC(JpegInfo* ji, Block** blocks) {
  return decode_mcu<refine_ac>(ji, blocks);
}

int DORVJ_ProgDecodeMcuRefine_ACScan(JpegInfo* ji, Block** blocks) {
  return recording_snapshots<DORVJ_ProgDecodeMcuRefine_AC>(ji, blocks);
}

int DORVJ_ProgDecodeMcuRefine_ACRegion(JpegInfo* ji, Block** blocks) {
  return entering_from_map<DORVJ_ProgDecodeMcuRefine_AC>(ji, blocks);
}

int DORVJ_ProgDecodeMcuRefine(JpegInfo* ji, Block** blocks) {
  return (ji->scan.header.codes_ac() ? DORVJ_ProgDecodeMcuRefine_AC : DORVJ_ProgDecodeMcuRefine_DC)(
      ji, blocks);
}

}  // namespace xjpeg
