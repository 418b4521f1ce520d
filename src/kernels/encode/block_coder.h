// The one Huffman block coder (T.81 F.1.2) of every kernel set: a mask of the non-zero coefficients
// in zig-zag order leads it from one to the next, so zero runs cost nothing. Only the way to make
// that mask and the values' codes differs between processors.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kernels/cpu.h"
#include "kernels/encode/bit_writer.h"
#include "pixel/zigzag.h"

namespace xjpeg {

// A coefficient's code, which `run_codes[size]` of its zero run gives, and its value's bits.
struct CodedCoefficient {
  const EncDerivedTbl::ValueCode* code;
  uint32_t bits;
};

// What the coder asks of a block, built at once by each processor its own way:
//   Coefficients(const int16_t* block, int last_dc)
//   uint64_t mask() const    bit 63 - p set when zig-zag position p is not zero
//   CodedCoefficient dc(const EncDerivedTbl::ValueCode* codes) const
//                            the difference of the DC term from `last_dc`, coded
//   CodedCoefficient at(const EncDerivedTbl::ValueCode* run_codes, int natural) const
//                            the AC coefficient at row-major index `natural`, coded
// This one works them out as it goes.
class PortableCoefficients {
 public:
  PortableCoefficients(const int16_t* block, int last_dc) : block_(block), last_dc_(last_dc) {}

  uint64_t mask() const {
    uint64_t mask = 0;
    for (int p = 0; p < kBlockSize; ++p) {
      mask |= uint64_t{block_[DORVJ_NATURAL_ORDER[p]] != 0} << (kBlockSize - 1 - p);
    }
    return mask;
  }
  CodedCoefficient dc(const EncDerivedTbl::ValueCode* codes) const {
    const CodedValue coded = coded_value(block_[0] - last_dc_);
    return {codes + coded.size, coded.bits};
  }
  CodedCoefficient at(const EncDerivedTbl::ValueCode* run_codes, int natural) const {
    const CodedValue coded = coded_value(block_[natural]);
    return {run_codes + coded.size, coded.bits};
  }

 private:
  const int16_t* block_;
  int last_dc_;
};

// The vector form of the coder, which codes the values ahead of the walk.
#if defined(XJPEG_KERNELS_NEON)
uint8_t* neon_encode_block(BitWriter* writer, uint8_t* next, const int16_t* block, int last_dc,
                           const EncDerivedTbl* dc, const EncDerivedTbl* ac);
#elif defined(XJPEG_KERNELS_X86)
// AVX2's coder walks its mask by a loop of its own, from the bottom, where BMI's tzcnt and blsr
// find and clear a position in one instruction each.
uint8_t* avx2_encode_block(BitWriter* writer, uint8_t* next, const int16_t* block, int last_dc,
                           const EncDerivedTbl* dc, const EncDerivedTbl* ac);
#endif

namespace block_coder {

// Writes a code and then the bits of its value, within a block (see BitWriter::put_filling). A
// code has at most 16 bits and a value at most 15, so the two fit one put.
XJPEG_INLINE void put_value(BitWriter& writer, const EncDerivedTbl::ValueCode& code,
                            uint32_t bits) {
  static_assert(sizeof code == sizeof(uint64_t) && std::endian::native == std::endian::little);
  uint64_t pair;  // one load of both halves
  std::memcpy(&pair, &code, sizeof pair);
  writer.put_filling(static_cast<uint32_t>(pair >> 32) | bits, static_cast<int>(pair));
}

// Whether a zero run of 16 or more comes before one of the coefficients of `ac_mask`, which is
// Coefficients::mask() moved up a bit: only such a run costs codes of 16 zeros. Bit i of `zeros`
// ends up set when bits i to i + 15 are all clear; the DC term above bit 63 counts as set.
XJPEG_INLINE bool has_long_run(uint64_t ac_mask) {
  uint64_t zeros = ~ac_mask;
  for (int width = 1; width <= kMaxZeroRun; width *= 2) zeros &= zeros >> width;
  return (zeros & ac_mask << 1) != 0;
}

// Codes the AC coefficients of `ac_mask`. The mask
// is walked a machine word at a time, since a 64-bit bit scan is a library call on 32-bit
// processors; from the top, since a scan from the bottom is two instructions there. Without
// `kLongRuns`, no run needs codes of 16 zeros, and its test stays out of the loop.
template <bool kLongRuns, class Coefficients>
XJPEG_INLINE void code_coefficients(BitWriter& writer, const Coefficients& coefficients,
                                    uint64_t ac_mask, const EncDerivedTbl* ac) {
  constexpr int kWordBits = 8 * sizeof(size_t);
  // The natural index of the last coefficient coded; where it stands in the table is its zig-zag
  // position. A pointer takes one register fewer than a position and the table.
  const uint8_t* const order = DORVJ_NATURAL_ORDER.data();
  const uint8_t* last = order;
#pragma GCC unroll 2
  for (int first = 1; first < kBlockSize; first += kWordBits) {
    size_t word = static_cast<size_t>(ac_mask << (first - 1) >> (kBlockSize - kWordBits));
    if (word == 0) continue;
    size_t run = order + first - last - 1;  // the zeros before this word
    last = order + first - 1;
    do {
      const size_t skipped = std::countl_zero(word);
      word = word << skipped << 1;
      last += skipped + 1;
      run += skipped;
      if (kLongRuns && run > kMaxZeroRun) [[unlikely]] {
        for (; run > kMaxZeroRun; run -= kMaxZeroRun + 1) {
          put_value(writer, ac->value[kSixteenZeros], 0);
        }
      }
      const CodedCoefficient coded = coefficients.at(ac->value + (run << 4), *last);
      put_value(writer, *coded.code, coded.bits);
      run = 0;
    } while (word != 0);
  }
}

// Only the writer's bits and count are read and written back: copying the whole record costs
// a round trip through the stack.
template <class Coefficients>
XJPEG_INLINE uint8_t* encode_block(BitWriter* shared, uint8_t* next, const int16_t* block,
                                   int last_dc, const EncDerivedTbl* dc, const EncDerivedTbl* ac) {
  BitWriter writer;
  writer.next = next;
  writer.bits = shared->bits;
  writer.free_bits = shared->free_bits;
  const Coefficients coefficients(block, last_dc);
  const CodedCoefficient dc_value = coefficients.dc(dc->value);
  put_value(writer, *dc_value.code, dc_value.bits);

  const uint64_t ac_mask = coefficients.mask() << 1;  // zig-zag position 1 on top
  if (has_long_run(ac_mask)) {
    code_coefficients<true>(writer, coefficients, ac_mask, ac);
  } else {
    code_coefficients<false>(writer, coefficients, ac_mask, ac);
  }
  constexpr uint64_t kLastPosition = 1 << 1;
  if ((ac_mask & kLastPosition) == 0) put_value(writer, ac->value[kEndOfBlock], 0);
  writer.settle();
  shared->next = writer.next;
  shared->bits = writer.bits;
  shared->free_bits = writer.free_bits;
  return writer.next;
}

}  // namespace block_coder
}  // namespace xjpeg
