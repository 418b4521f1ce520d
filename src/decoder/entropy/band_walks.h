// The walks of a refinement scan over one block's band: where a run of zeros ends, and which of
// the block's earlier coefficients it passes (T.81 G.1.2.3). Both walks give the same places and
// counts for any band, coefficients and runs; kBandWalk says which the decoder takes.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <type_traits>

#include "decoder/entropy/bit_reader.h"
#include "decoder/entropy/coefficient_places.h"
#include "kernels/bit_scan.h"
#include "kernels/strategies.h"

namespace xjpeg {

// The band of the scan, as band_mask() gives it, with loads in place of shifts.
XJPEG_INLINE CoefficientMask band_of(const ScanHeader& scan) {
  return (kPlaces.bit[scan.Se] - kPlaces.bit[scan.Ss]) | kPlaces.bit[scan.Se];
}

// The correction bits of one block, in the order of its non-zero coefficients, in a `Word` that
// holds one for each of them.
template <class Word>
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
    for (Word bits = bits_ << (kWordBits - count_); bits != 0; bits <<= 1) {
      Block& value = block[kPlaces.index[earlier.next()]];
      const int change =
          static_cast<int>(static_cast<std::make_signed_t<Word>>(bits) >> (kWordBits - 1)) & step &
          ~value;
      const int sign = value >> 15;
      value = static_cast<Block>(value + ((change ^ sign) - sign));
    }
  }

  // The most coefficients that a Word holds the bits of.
  static constexpr int kWordBits = 8 * sizeof(Word);

 private:
  static constexpr int kPiece = BitReader::kMaxBitsAtOnce;

  Word bits_ = 0;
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
    int count() const { return count_ones(mask); }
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

  // How many coefficients the last pass passed, which is how many correction bits follow.
  XJPEG_INLINE int passed() const { return count_ones(passed_); }

  template <class Word>
  XJPEG_INLINE void correct(BitReader& reader, Corrections<Word>& corrections) const {
    if (passed_ != 0) corrections.read(reader, passed());  // for two codes in five
  }

 private:
  CoefficientMask zeros_;
  CoefficientMask nonzeros_;
  CoefficientMask passed_ = 0;  // by the last pass
};

// The same walk in small integers, without 64-bit words. The coefficients that earlier scans made
// non-zero are listed, and a run ends as far behind its start as it counts zeros, and one further
// for each of them on the way.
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
    int count() const { return static_cast<int>(end_ - positions_.data()); }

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

  XJPEG_INLINE int passed() const { return static_cast<int>(next_ - passed_); }

  template <class Word>
  XJPEG_INLINE void correct(BitReader& reader, Corrections<Word>& corrections) const {
    if (next_ != passed_) corrections.read(reader, passed());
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

using BandWalk = std::conditional_t<kBandWalk == BandWalkKind::kMasks, MaskWalk, ListWalk>;

}  // namespace xjpeg
