// A block of an AC refinement scan, written or counted.
//
// Only coefficients that become non-zero get a symbol, and its run counts only those that stay
// zero. The correction bits of the known ones that a symbol skips follow it (G.1.2.3). Both passes
// walk the non-zero coefficients by 32-bit halves of the block's masks, which a 32-bit processor
// holds in one register each, and count runs and correction bits as they go.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>

#include "encoder/progressive/coder.h"
#include "kernels/bit_scan.h"
#include "kernels/encode/coefficient_mask.h"

namespace xjpeg::enc {

inline constexpr uint32_t kMaxEobRun = 0x7FFF;

constexpr uint64_t positions_from(int k) { return ~uint64_t{0} << k; }
constexpr uint64_t band_mask(int first, int last) {
  return positions_from(first) & ~(positions_from(last) << 1);
}

// The coefficients from zig-zag position `first` to `last` of a scan that codes bit `Al`. The mask
// of their positions is worked out once a scan: on a 32-bit processor its shifts cost more than a
// load.
struct RefineBand {
  RefineBand(int first_position, int last_position, int bit, uint64_t positions = ~uint64_t{0})
      : first(first_position),
        last(last_position),
        Al(bit),
        mask(positions == ~uint64_t{0} ? band_mask(first, last) : positions) {}

  int first, last, Al;
  uint64_t mask;
};

// Notes that the rest of a block has nothing but `corrections` to say.
XJPEG_INLINE void end_band(BitWriter* writer, PhuffState* coder, CorrectionBits corrections) {
  coder->waiting[coder->waiting_blocks] = corrections;
  coder->waiting_blocks += corrections.count > 0;
  coder->waiting_bits += corrections.count;
  if (++coder->eobrun == kMaxEobRun || coder->waiting_bits > kMaxWaitingBits) {
    xjpeg_emit_eobrun(writer, coder);
  }
}

// The correction bits that wait for the next symbol, the first at the top of `high`, in two
// 32-bit words that stay in registers.
struct WaitingBits {
  static constexpr int kWordBits = 32;
  static constexpr int kPutBits = 16;  // at most this many a call to the writer

  uint32_t high = 0, low = 0;
  int count = 0;

  XJPEG_INLINE void add(uint32_t bit) {
    if (count < kWordBits) {
      high |= bit << (kWordBits - 1 - count);
    } else {
      low |= bit << (2 * kWordBits - 1 - count);
    }
    ++count;
  }

  XJPEG_INLINE void put(BitWriter* writer) const {
    for (int done = 0; done < count; done += kPutBits) {
      const int size = std::min(kPutBits, count - done);
      const uint32_t word = done < kWordBits ? high << done : low << (done - kWordBits);
      writer->put(word >> (kWordBits - size), size);
    }
  }

  CorrectionBits top_aligned() const { return {uint64_t{high} << kWordBits | low, count}; }
};

// The correction bits of the coefficients in `known`, the lowest position first, as the low bits of
// `bits`: at most 31 of them, all in one half of a block.
struct SegmentBits {
  uint32_t bits = 0;
  int count = 0;
};

XJPEG_INLINE SegmentBits correction_bits_of(const int16_t* half, uint32_t known, int Al) {
  SegmentBits segment;
  for (; known; known &= known - 1) {
    segment.bits = segment.bits << 1 | (std::abs(half[std::countr_zero(known)]) >> Al & 1);
    ++segment.count;
  }
  return segment;
}

// The bits of two segments, the first on top, as the end of a band keeps them.
inline CorrectionBits joined(SegmentBits first, SegmentBits second) {
  const uint64_t bits = uint64_t{first.bits} << second.count | second.bits;
  const int count = first.count + second.count;
  return {count > 0 ? bits << (64 - count) : 0, count};
}

// Writes a block from a copy of the writer that can stay in registers. Between two fresh
// coefficients the known ones only add correction bits, which follow the symbol of the second, so
// they are gathered at once; only where 16 zeros or more lie between the two can a symbol of 16
// zeros come among them, and that stretch is visited coefficient by coefficient.
class RefinementWriter {
 public:
  static constexpr int kHalfBits = 32;

  RefinementWriter(BitWriter bits, const EncDerivedTbl* codes, const int16_t* block, int Al,
                   int first)
      : bits_(bits), codes_(codes), block_(block), Al_(Al), previous_(first - 1) {}

  // The known coefficients of a half, with those of the lower half that wait for a fresh one of
  // this half in `carried`, and its fresh ones. Returns the known ones after the last fresh one.
  XJPEG_INLINE uint32_t walk_half(int base, uint32_t known, uint32_t fresh, uint32_t carried) {
    const int16_t* const half = block_ + base;
    for (; fresh; fresh &= fresh - 1) {
      const int f = std::countr_zero(fresh);
      const uint32_t before = known & ((1u << f) - 1);
      known &= ~((2u << f) - 1);
      const SegmentBits lower = correction_bits_of(block_, carried, Al_);
      const SegmentBits segment = correction_bits_of(half, before, Al_);
      const int run = base + f - previous_ - 1 - lower.count - segment.count;
      if (run > kMaxZeroRun) {
        write_long_run(carried, base, before, base + f);
      } else {
        put_fresh(base + f, run);
        if (lower.count > 0) bits_.put(lower.bits, lower.count);
        if (segment.count > 0) bits_.put(segment.bits, segment.count);
      }
      carried = 0;
      previous_ = base + f;
    }
    return known;
  }

  BitWriter bits() const { return bits_; }

 private:
  XJPEG_INLINE void put_fresh(int k, int run) {
    const int symbol = run << 4 | 1;
    bits_.put(codes_->code[symbol] << 1 | (block_[k] >= 0), codes_->length[symbol] + 1);
  }

  // The known coefficients `carried` of the lower half and `before` of the half at `base`, then
  // the fresh one at `fresh`, in the order of the scan's definition.
  __attribute__((noinline)) void write_long_run(uint32_t carried, int base, uint32_t before,
                                                int fresh) {
    WaitingBits waiting;
    int zeros = 0, previous = previous_;
    const auto visit_known = [&](int k) {
      zeros += k - previous - 1;
      previous = k;
      for (; zeros > kMaxZeroRun; zeros -= kMaxZeroRun + 1) {
        bits_.put(codes_->code[kSixteenZeros], codes_->length[kSixteenZeros]);
        waiting.put(&bits_);
        waiting = {};
      }
      waiting.add(std::abs(block_[k]) >> Al_ & 1);
    };
    for (; carried; carried &= carried - 1) visit_known(std::countr_zero(carried));
    for (; before; before &= before - 1) visit_known(base + std::countr_zero(before));
    zeros += fresh - previous - 1;
    for (; zeros > kMaxZeroRun; zeros -= kMaxZeroRun + 1) {
      bits_.put(codes_->code[kSixteenZeros], codes_->length[kSixteenZeros]);
      waiting.put(&bits_);
      waiting = {};
    }
    put_fresh(fresh, zeros);
    waiting.put(&bits_);
  }

  BitWriter bits_;
  const EncDerivedTbl* codes_;
  const int16_t* block_;
  int Al_;
  int previous_;  // the last fresh coefficient, or the one before the band
};

XJPEG_INLINE void write_refinement(BitWriter* writer, PhuffState* coder, const int16_t* block,
                                   RefineBand band) {
  const int Al = band.Al;
  const uint64_t non_zero = magnitude_mask(block, 1 << Al) & band.mask;
  const uint64_t fresh = non_zero & ~magnitude_mask(block, 2 << Al);
  const uint64_t known = non_zero & ~fresh;
  const auto high_fresh = static_cast<uint32_t>(fresh >> 32);
  const auto low_fresh = static_cast<uint32_t>(fresh);
  const int last_fresh =
      high_fresh ? 63 - std::countl_zero(high_fresh) : 31 - std::countl_zero(low_fresh);

  if (fresh) xjpeg_emit_eobrun(writer, coder);
  RefinementWriter walk(*writer, coder->derived[coder->ac_tbl_no], block, Al, band.first);
  constexpr int kHalf = RefinementWriter::kHalfBits;
  const uint32_t low_tail = walk.walk_half(0, static_cast<uint32_t>(known), low_fresh, 0);
  const uint32_t carried = high_fresh ? low_tail : 0;
  const uint32_t high_tail =
      walk.walk_half(kHalf, static_cast<uint32_t>(known >> kHalf), high_fresh, carried);
  *writer = walk.bits();
  if (last_fresh < band.last) {
    const SegmentBits lower = correction_bits_of(block, low_tail & ~carried, Al);
    end_band(writer, coder, joined(lower, correction_bits_of(block + kHalf, high_tail, Al)));
  }
}

// A count needs no correction bits, and the runs of zeros alone give its symbols. So only the fresh
// coefficients are visited, and the zeros below each are counted in its half of the mask.
XJPEG_INLINE void count_refinement(BitWriter* writer, PhuffState* coder, const int16_t* block,
                                   RefineBand band) {
  uint32_t* const counts = coder->counts[coder->ac_tbl_no];
  const uint64_t in_band = band.mask;
  const uint64_t non_zero = magnitude_mask(block, 1 << band.Al) & in_band;
  const uint64_t fresh = non_zero & ~magnitude_mask(block, 2 << band.Al);
  const uint64_t zeros = in_band & ~non_zero;

  int zeros_passed = 0, last_fresh = -1;
  const auto visit = [&](int k, uint32_t zeros_of_half, int zeros_of_lower_halves) {
    const int below = zeros_of_lower_halves + count_ones(zeros_of_half & ((1u << k % 32) - 1));
    const int run = below - std::exchange(zeros_passed, below);
    counts[kSixteenZeros] += run / (kMaxZeroRun + 1);
    ++counts[run % (kMaxZeroRun + 1) << 4 | 1];
    last_fresh = k;
  };
  const auto low_zeros = static_cast<uint32_t>(zeros),
             high_zeros = static_cast<uint32_t>(zeros >> 32);
  if (fresh) xjpeg_emit_eobrun(writer, coder);
  for (auto low = static_cast<uint32_t>(fresh); low; low &= low - 1) {
    visit(std::countr_zero(low), low_zeros, 0);
  }
  const int lower_zeros = count_ones(low_zeros);
  for (auto high = static_cast<uint32_t>(fresh >> 32); high; high &= high - 1) {
    visit(32 + std::countr_zero(high), high_zeros, lower_zeros);
  }
  if (last_fresh < band.last) {
    const uint64_t known_after = non_zero & ~fresh & positions_from(last_fresh + 1);
    end_band(writer, coder, {0, count_ones(known_after)});
  }
}

XJPEG_INLINE void refine_block(BitWriter* writer, PhuffState* coder, const int16_t* block,
                               RefineBand band) {
  if (coder->gather) {
    count_refinement(writer, coder, block, band);
  } else {
    write_refinement(writer, coder, block, band);
  }
}

}  // namespace xjpeg::enc
