// The two walks over a block of an AC refinement scan, which write the same bits.
//
// Only coefficients that become non-zero get a symbol, and its run counts only those that stay
// zero. The correction bits of the known ones that a symbol skips follow it (G.1.2.3). The mask
// walk finds everything with 64-bit masks of the band. The list walk visits the non-zero
// coefficients one by one, each 32-bit half of the mask apart, and counts runs and correction bits
// as it goes: a 32-bit processor holds no 64-bit word in one register and has no instruction to
// count or find its bits.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>

#include "encoder/progressive/coder.h"
#include "kernels/bit_scan.h"
#include "kernels/encode/coefficient_mask.h"

namespace xjpeg::enc {

// The coefficients from zig-zag position `first` to `last` of a scan that codes bit `Al`.
struct RefineBand {
  int first, last, Al;
};

inline constexpr uint32_t kMaxEobRun = 0x7FFF;

constexpr uint64_t positions_from(int k) { return ~uint64_t{0} << k; }
constexpr uint64_t band_mask(int first, int last) {
  return positions_from(first) & ~(positions_from(last) << 1);
}

// Notes that the rest of a block has nothing but `corrections` to say.
XJPEG_INLINE void end_band(BitWriter* writer, PhuffState* coder, CorrectionBits corrections) {
  coder->waiting[coder->waiting_blocks] = corrections;
  coder->waiting_blocks += corrections.count > 0;
  coder->waiting_bits += corrections.count;
  if (++coder->eobrun == kMaxEobRun || coder->waiting_bits > kMaxWaitingBits) {
    xjpeg_emit_eobrun(writer, coder);
  }
}

// Calls `visit` with the position of each set bit of `mask`, from the lowest, one 32-bit half at a
// time.
template <class Visit>
XJPEG_INLINE void for_each_one_by_halves(uint64_t mask, Visit visit) {
  for (auto low = static_cast<uint32_t>(mask); low; low &= low - 1) visit(std::countr_zero(low));
  for (auto high = static_cast<uint32_t>(mask >> 32); high; high &= high - 1) {
    visit(32 + std::countr_zero(high));
  }
}

// Bit Al of the coefficients in `positions`, of which there are at most 63.
inline uint64_t correction_bits(const int16_t* block, uint64_t positions, int Al) {
  uint64_t bits = 0;
  for (int shift = 63; positions; positions &= positions - 1, --shift) {
    bits |= static_cast<uint64_t>(std::abs(block[lowest_one(positions)]) >> Al & 1) << shift;
  }
  return bits;
}

XJPEG_INLINE void refine_by_masks(BitWriter* writer, PhuffState* coder, const int16_t* block,
                                  RefineBand band) {
  const int table = coder->ac_tbl_no;
  const uint64_t in_band = band_mask(band.first, band.last);
  const uint64_t non_zero = magnitude_mask(block, 1 << band.Al) & in_band;
  uint64_t known = magnitude_mask(block, 2 << band.Al) & in_band;
  uint64_t fresh = non_zero & ~known;
  uint64_t corrections = coder->gather ? 0 : correction_bits(block, known, band.Al);

  int position = band.first;
  const auto known_before = [&](int k) { return count_ones(known & ~positions_from(k)); };
  const auto pass = [&](int k) {
    const int count = known_before(k);
    xjpeg_emit_buffered_bits(writer, coder, {corrections, count});
    corrections <<= count;
    known &= positions_from(k);
    position = k + 1;
  };

  if (fresh) xjpeg_emit_eobrun(writer, coder);
  for (; fresh; fresh &= fresh - 1) {
    const int k = lowest_one(fresh);
    int run = k - position - known_before(k);
    for (; run > kMaxZeroRun; run -= kMaxZeroRun + 1) {
      uint64_t zeros = ~non_zero & positions_from(position);
      for (int i = 0; i < kMaxZeroRun; ++i) zeros &= zeros - 1;
      xjpeg_emit_symbol(writer, coder, table, kSixteenZeros);
      pass(lowest_one(zeros));
    }
    xjpeg_emit_symbol(writer, coder, table, run << 4 | 1);
    if (!coder->gather) writer->put(block[k] >= 0, 1);
    pass(k);
  }
  if (position <= band.last) end_band(writer, coder, {corrections, count_ones(known)});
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

// The table is looked up once a block, and a symbol and its sign bit go to the writer together.
XJPEG_INLINE void write_refinement(BitWriter* writer, PhuffState* coder, const int16_t* block,
                                   RefineBand band) {
  const int Al = band.Al;
  const EncDerivedTbl* const codes = coder->derived[coder->ac_tbl_no];
  const uint64_t non_zero = magnitude_mask(block, 1 << Al) & band_mask(band.first, band.last);
  const uint64_t fresh = non_zero & ~magnitude_mask(block, 2 << Al);
  const auto high_fresh = static_cast<uint32_t>(fresh >> 32);
  // Runs of 16 zeros end before a known coefficient only if a fresh one follows in the block.
  const int last_fresh = high_fresh ? 63 - std::countl_zero(high_fresh)
                                    : 31 - std::countl_zero(static_cast<uint32_t>(fresh));

  WaitingBits waiting;
  int zeros = 0, previous = band.first - 1;
  const auto visit = [&](int k) {
    zeros += k - previous - 1;
    previous = k;
    if (k <= last_fresh) {
      for (; zeros > kMaxZeroRun; zeros -= kMaxZeroRun + 1) {
        writer->put(codes->code[kSixteenZeros], codes->length[kSixteenZeros]);
        waiting.put(writer);
        waiting = {};
      }
    }
    const int magnitude = std::abs(block[k]) >> Al;
    if (magnitude > 1) {
      waiting.add(magnitude & 1);
      return;
    }
    const int symbol = zeros << 4 | 1;
    writer->put(codes->code[symbol] << 1 | (block[k] >= 0), codes->length[symbol] + 1);
    waiting.put(writer);
    waiting = {};
    zeros = 0;
  };

  if (fresh) xjpeg_emit_eobrun(writer, coder);
  for_each_one_by_halves(non_zero, visit);
  if (last_fresh < band.last) end_band(writer, coder, waiting.top_aligned());
}

// A count needs no correction bits, and the runs of zeros alone give its symbols. So only the fresh
// coefficients are visited, and the zeros below each are counted in its half of the mask.
XJPEG_INLINE void count_refinement(BitWriter* writer, PhuffState* coder, const int16_t* block,
                                   RefineBand band) {
  uint32_t* const counts = coder->counts[coder->ac_tbl_no];
  const uint64_t in_band = band_mask(band.first, band.last);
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

XJPEG_INLINE void refine_by_list(BitWriter* writer, PhuffState* coder, const int16_t* block,
                                 RefineBand band) {
  if (coder->gather) {
    count_refinement(writer, coder, block, band);
  } else {
    write_refinement(writer, coder, block, band);
  }
}

}  // namespace xjpeg::enc
