// Refinement scans: one more bit of every coefficient of a band (T.81 G.1.2.1 and G.1.2.3).
//
// An AC run counts only the coefficients that are still zero, and each other one that it passes has
// a correction bit. Neither needs a step per position of the band: a walk over it finds the end of
// a run at once, and the corrections are collected and applied in one loop, once the data of the
// block has proved whole.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <type_traits>

#include "decoder/entropy/coefficient_places.h"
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

// Calls `visit(position)` for each set bit of `mask`, from the lowest. A 32-bit processor scans
// each half on its own, as it has no instruction for a 64-bit word.
template <class Visit>
XJPEG_INLINE void for_each_one(CoefficientMask mask, Visit visit) {
  if constexpr (kWideWords) {
    for (; mask != 0; mask &= mask - 1) visit(std::countr_zero(mask));
  } else {
    constexpr int kHalf = 32;
    for (auto low = static_cast<uint32_t>(mask); low != 0; low &= low - 1) {
      visit(std::countr_zero(low));
    }
    for (auto high = static_cast<uint32_t>(mask >> kHalf); high != 0; high &= high - 1) {
      visit(kHalf + std::countr_zero(high));
    }
  }
}

// The band of the scan, as band_mask() gives it, with loads in place of shifts.
XJPEG_INLINE CoefficientMask band_of(const ScanHeader& scan) {
  return (kPlaces.bit[scan.Se] - kPlaces.bit[scan.Ss]) | kPlaces.bit[scan.Se];
}

// The correction bits of one block, in the order of its non-zero coefficients.
class Corrections {
 public:
  XJPEG_INLINE void read(BitReader& reader, int count) {
    count_ += count;
    for (; count > kPiece; count -= kPiece)
      [[unlikely]] bits_ = bits_ << kPiece | reader.take(kPiece);
    bits_ = bits_ << count | reader.take(count);
  }

  // A 1 moves its coefficient away from zero by `step`, unless that bit is set already. `earlier`
  // gives the positions of the coefficients in turn.
  template <class Positions>
  XJPEG_INLINE void apply(Positions earlier, int step, Block* block) const {
    if (bits_ == 0) return;
    for (uint64_t bits = bits_ << (kWordBits - count_); bits != 0; bits <<= 1) {
      Block& value = block[kPlaces.index[earlier.next()]];
      const int change =
          static_cast<int>(static_cast<int64_t>(bits) >> (kWordBits - 1)) & step & ~value;
      const int sign = value >> 15;
      value = static_cast<Block>(value + ((change ^ sign) - sign));
    }
  }

 private:
  static constexpr int kPiece = BitReader::kMaxBitsAtOnce;
  static constexpr int kWordBits = 64;

  uint64_t bits_ = 0;
  int count_ = 0;
};

// Where the scan stands in a block's band: the zeros and the other coefficients that it has not
// passed, as masks. A run of zeros ends after a few bit operations on them.
class MaskWalk {
 public:
  // The coefficients that earlier scans made non-zero.
  struct Earlier {
    // Their positions in turn, from the lowest.
    struct Positions {
      CoefficientMask left;

      XJPEG_INLINE int next() {
        const int position = std::countr_zero(left);
        left &= left - 1;
        return position;
      }
    };

    CoefficientMask mask;

    Positions positions() const { return {mask}; }
  };

  XJPEG_INLINE MaskWalk(const ScanHeader& scan, const Earlier& earlier)
      : zeros_(band_of(scan) ^ earlier.mask), nonzeros_(earlier.mask) {}

  XJPEG_INLINE bool empty() const { return (zeros_ | nonzeros_) == 0; }

  // Whether a position that pass() returned means that the band ended first.
  static bool past_band(int position) { return position == kBlockSize; }

  // Passes `run` zeros and the coefficients among them, and returns the position of the zero
  // behind them, which it passes too. correct() then reads the bits of the coefficients passed.
  XJPEG_INLINE int pass(int run) {
    for (; run > 0; --run) zeros_ &= zeros_ - 1;
    const CoefficientMask stop = zeros_ & (0 - zeros_);
    passed_ = nonzeros_ & (stop - 1);
    zeros_ ^= stop;
    nonzeros_ ^= passed_;
    return std::countr_zero(stop);
  }

  XJPEG_INLINE void pass_rest() {
    passed_ = nonzeros_;
    nonzeros_ = 0;
  }

  XJPEG_INLINE void correct(BitReader& reader, Corrections& corrections) const {
    if (passed_ != 0) corrections.read(reader, count_ones(passed_));  // for two codes in five
  }

 private:
  CoefficientMask zeros_;
  CoefficientMask nonzeros_;
  CoefficientMask passed_ = 0;  // by the last pass
};

// The same walk without 64-bit words, which a 32-bit processor keeps in pairs of registers that it
// lacks: on armv7 the refinement scans of a 3-megapixel photo took 95 million instructions with the
// masks, and take 73 million with this walk. The coefficients that earlier scans made non-zero are
// listed, and a run ends as far behind its start as it counts zeros, and one further for each of
// them on the way.
class ListWalk {
 public:
  class Earlier {
   public:
    struct Positions {
      const uint8_t* left;

      XJPEG_INLINE int next() { return *left++; }
    };

    XJPEG_INLINE explicit Earlier(CoefficientMask mask) {
      uint8_t* entry = positions_.data();
      for_each_one(mask, [&](int position) { *entry++ = static_cast<uint8_t>(position); });
      end_ = entry;
      *entry = kAfterAll;
    }

    Positions positions() const { return {positions_.data()}; }
    const uint8_t* end() const { return end_; }

   private:
    std::array<uint8_t, kBlockSize + 1> positions_;  // in zig-zag order
    const uint8_t* end_;
  };

  XJPEG_INLINE ListWalk(const ScanHeader& scan, const Earlier& earlier)
      : position_(scan.Ss), last_(scan.Se), next_(earlier.positions().left), end_(earlier.end()) {}

  XJPEG_INLINE bool empty() const { return position_ > last_; }
  bool past_band(int position) const { return position > last_; }

  XJPEG_INLINE int pass(int run) {
    int stop = position_ + run;  // as in MaskWalk::pass()
    passed_ = next_;
    for (; *next_ <= stop; ++next_) ++stop;
    position_ = stop + 1;
    return stop;
  }

  XJPEG_INLINE void pass_rest() {
    passed_ = next_;
    next_ = end_;
  }

  XJPEG_INLINE void correct(BitReader& reader, Corrections& corrections) const {
    if (next_ != passed_) corrections.read(reader, static_cast<int>(next_ - passed_));
  }

 private:
  // After every position that a walk reaches, so that a walk stops at the end of the list.
  static constexpr uint8_t kAfterAll = 0xFF;

  int position_;  // the first that the walk has not passed
  int last_;
  const uint8_t* next_;  // the first listed coefficient not passed
  const uint8_t* end_;
  const uint8_t* passed_ = nullptr;  // by the last pass
};

using BandWalk = std::conditional_t<kWideWords, MaskWalk, ListWalk>;

// Places the coefficients that this scan makes non-zero, up to the end of the band or an
// end-of-band run, and returns their mask.
XJPEG_INLINE CoefficientMask place_new_coefficients(JpegInfo& ji, BitReader& reader, BandWalk& walk,
                                                    Corrections& corrections, Block* block) {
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
        ji.entropy.progress.eob_run =
            static_cast<uint16_t>((1 << code.run()) + reader.take(code.run()));
        break;
      }
      walk.pass(code.run());
    }
    walk.correct(reader, corrections);
  }
  return placed;
}

// An AC scan has one block in each MCU.
XJPEG_INLINE bool refine_ac(JpegInfo& ji, Block** blocks) {
  const ScanHeader& scan = ji.scan.header;
  uint16_t& eob_run = ji.entropy.progress.eob_run;
  const CoefficientMask earlier = *ji.imcu.nonzero & band_of(scan);
  if (eob_run != 0 && earlier == 0) {
    --eob_run;
    return true;
  }

  BitReader reader(ji);
  const BandWalk::Earlier listed{earlier};
  BandWalk walk(scan, listed);
  Corrections corrections;
  Block* block = blocks[0];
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
