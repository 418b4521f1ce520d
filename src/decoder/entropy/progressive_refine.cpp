// Refinement scans: one more bit of every coefficient of a band (T.81 G.1.2.1 and G.1.2.3).
//
// An AC run counts only the coefficients that are still zero, and each other one that it passes has
// a correction bit. With the block's mask of non-zero coefficients neither needs a walk over the
// band: a run is a few bit operations, and the corrections are collected and applied in one loop.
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

XJPEG_INLINE CoefficientMask lowest_bit(CoefficientMask mask) { return mask & (0 - mask); }

// The correction bits of one block, in the order of its non-zero coefficients.
class Corrections {
 public:
  XJPEG_INLINE void read(BitReader& reader, CoefficientMask coefficients) {
    int count = count_ones(coefficients);
    count_ += count;
    for (; count > kPiece; count -= kPiece)
      [[unlikely]] bits_ = bits_ << kPiece | reader.take(kPiece);
    bits_ = bits_ << count | reader.take(count);
  }

  // A 1 moves its coefficient away from zero by `step`, unless that bit is set already.
  XJPEG_INLINE void apply(CoefficientMask coefficients, int step, Block* block) const {
    if (bits_ == 0) return;
    for (uint64_t bits = bits_ << (64 - count_); bits != 0; bits <<= 1) {
      Block& value = block[DORVJ_NATURAL_ORDER[lowest_one(coefficients)]];
      coefficients &= coefficients - 1;
      const int change = static_cast<int>(static_cast<int64_t>(bits) >> 63) & step & ~value;
      const int sign = value >> 15;
      value = static_cast<Block>(value + ((change ^ sign) - sign));
    }
  }

 private:
  static constexpr int kPiece = BitReader::kMaxBitsAtOnce;

  uint64_t bits_ = 0;
  int count_ = 0;
};

// The part of a block's band that the scan has not passed yet.
struct Band {
  CoefficientMask zeros;
  CoefficientMask nonzeros;

  XJPEG_INLINE bool empty() const { return (zeros | nonzeros) == 0; }

  // Passes `run` zeros and stops behind the next, whose bit it returns: 0 if the band ends first.
  XJPEG_INLINE CoefficientMask pass(int run, BitReader& reader, Corrections& corrections) {
    for (; run > 0; --run) zeros &= zeros - 1;
    const CoefficientMask stop = lowest_bit(zeros);
    const CoefficientMask passed = nonzeros & (stop - 1);
    zeros ^= stop;
    if (passed != 0) {  // for two codes in five; the others pass no coefficient that has a bit
      corrections.read(reader, passed);
      nonzeros ^= passed;
    }
    return stop;
  }
};

// Places the coefficients that this scan makes non-zero, up to the end of the band or an
// end-of-band run, and returns their mask.
XJPEG_INLINE CoefficientMask place_new_coefficients(JpegInfo& ji, BitReader& reader, Band& band,
                                                    Corrections& corrections, Block* block) {
  const DerivedTbl& table = *ji.scan.block[0].ac_table;
  const int step = 1 << ji.scan.header.Al;
  CoefficientMask placed = 0;
  while (!band.empty()) {
    const Code code = reader.decode(table);
    if (!code.has_value()) [[unlikely]] {
      reader.drop(code.total_bits());
      if (ends_block(code)) {
        ji.entropy.progress.eob_run =
            static_cast<uint16_t>((1 << code.run()) + reader.take(code.run()));
        break;
      }
      band.pass(code.run(), reader, corrections);
      continue;
    }
    const int value = reader.receive(code) * step;
    CoefficientMask place = band.pass(code.run(), reader, corrections);
    // A run past the band is damage; the value then lands just behind the band.
    if (place == 0) [[unlikely]]
      place = CoefficientMask{1} << std::min(ji.scan.header.Se + 1, kBlockSize - 1);
    block[DORVJ_NATURAL_ORDER[lowest_one(place)]] = static_cast<Block>(value);
    placed |= place;
  }
  return placed;
}

// An AC scan has one block in each MCU.
XJPEG_INLINE bool refine_ac(JpegInfo& ji, Block** blocks) {
  const ScanHeader& scan = ji.scan.header;
  uint16_t& eob_run = ji.entropy.progress.eob_run;
  const CoefficientMask whole_band = band_mask(scan.Ss, scan.Se);
  const CoefficientMask earlier = *ji.imcu.nonzero & whole_band;
  if (eob_run != 0 && earlier == 0) {
    --eob_run;
    return true;
  }

  BitReader reader(ji);
  Band band{whole_band ^ earlier, earlier};
  Corrections corrections;
  Block* block = blocks[0];
  CoefficientMask placed = 0;
  if (eob_run == 0) placed = place_new_coefficients(ji, reader, band, corrections, block);
  if (eob_run != 0) {
    corrections.read(reader, band.nonzeros);
    --eob_run;
  }

  if (!reader.finish()) [[unlikely]] {  // leave the block as the earlier scans made it
    for (; placed != 0; placed &= placed - 1) block[DORVJ_NATURAL_ORDER[lowest_one(placed)]] = 0;
    return false;
  }
  corrections.apply(earlier, 1 << scan.Al, block);
  *ji.imcu.nonzero |= placed;
  return true;
}

}  // namespace

int DORVJ_ProgDecodeMcuRefine_DC(JpegInfo* ji, Block** blocks) {
  return decode_mcu<refine_dc>(ji, blocks);
}

int DORVJ_ProgDecodeMcuRefine_DCScan(JpegInfo* ji, Block** blocks) {
  return with_record<DORVJ_ProgDecodeMcuRefine_DC>(ji, blocks);
}

int DORVJ_ProgDecodeMcuRefine_DCRegion(JpegInfo* ji, Block** blocks) {
  return with_restore<DORVJ_ProgDecodeMcuRefine_DC>(ji, blocks);
}

int DORVJ_ProgDecodeMcuRefine_AC(JpegInfo* ji, Block** blocks) {
  return decode_mcu<refine_ac>(ji, blocks);
}

int DORVJ_ProgDecodeMcuRefine_ACScan(JpegInfo* ji, Block** blocks) {
  return with_record<DORVJ_ProgDecodeMcuRefine_AC>(ji, blocks);
}

int DORVJ_ProgDecodeMcuRefine_ACRegion(JpegInfo* ji, Block** blocks) {
  return with_restore<DORVJ_ProgDecodeMcuRefine_AC>(ji, blocks);
}

int DORVJ_ProgDecodeMcuRefine(JpegInfo* ji, Block** blocks) {
  return (ji->scan.header.codes_ac() ? DORVJ_ProgDecodeMcuRefine_AC : DORVJ_ProgDecodeMcuRefine_DC)(
      ji, blocks);
}

}  // namespace xjpeg
