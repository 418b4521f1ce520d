// The one Huffman block coder (T.81 F.1.2) of every kernel set: a mask of the non-zero coefficients
// in zig-zag order leads it from one to the next, so zero runs cost nothing. Only the way to make
// that mask and the values' codes differs between processors.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "kernels/cpu.h"
#include "kernels/encode/bit_writer.h"
#include "pixel/zigzag.h"

namespace xjpeg {

// A coefficient's code, which `run_codes[size]` of its zero run gives, and its value's bits.
struct CodedCoefficient {
  const EncDerivedTbl::ValueCode* code;
  uint32_t bits;
};

// What the coder asks of a block's AC coefficients, built at once by each processor its own way:
//   explicit Coefficients(const int16_t* block)
//   uint64_t mask() const    bit 63 - p set when zig-zag position p is not zero
//   CodedCoefficient at(const EncDerivedTbl::ValueCode* run_codes, int natural) const
//                            the coefficient at row-major index `natural`, coded
// This one works them out as it goes.
class PortableCoefficients {
 public:
  explicit PortableCoefficients(const int16_t* block) : block_(block) {}

  uint64_t mask() const {
    uint64_t mask = 0;
    for (int p = 0; p < kBlockSize; ++p) {
      mask |= uint64_t{block_[DORVJ_NATURAL_ORDER[p]] != 0} << (kBlockSize - 1 - p);
    }
    return mask;
  }
  CodedCoefficient at(const EncDerivedTbl::ValueCode* run_codes, int natural) const {
    const CodedValue coded = coded_value(block_[natural]);
    return {run_codes + coded.size, coded.bits};
  }

 private:
  const int16_t* block_;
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

// Writes a code and then the bits of its value. A code has at most 16 bits and a value at most 15,
// so the two fit one put.
XJPEG_INLINE void put_value(BitWriter& writer, const EncDerivedTbl::ValueCode& code,
                            uint32_t bits) {
  writer.put(code.code | bits, code.length);
}

// The writer's state stays in registers for the whole block. The mask is walked a machine word at a
// time, since a 64-bit bit scan is a library call on 32-bit processors; from the top, since a scan
// from the bottom is two instructions there.
template <class Coefficients>
XJPEG_INLINE uint8_t* encode_block(BitWriter* shared, uint8_t* next, const int16_t* block,
                                   int last_dc, const EncDerivedTbl* dc, const EncDerivedTbl* ac) {
  BitWriter writer = *shared;
  writer.next = next;
  const CodedValue dc_value = coded_value(block[0] - last_dc);
  put_value(writer, dc->value[dc_value.size], dc_value.bits);
  const Coefficients coefficients(block);

  constexpr int kWordBits = 8 * sizeof(size_t);
  const uint64_t ac_mask = coefficients.mask() << 1;  // zig-zag position 1 on top
  // The natural index of the last coefficient coded; where it stands in the table is its zig-zag
  // position. A pointer takes one register fewer than a position and the table.
  const uint8_t* const order = DORVJ_NATURAL_ORDER.data();
  const uint8_t* last = order;
#pragma GCC unroll 2
  for (int first = 1; first < kBlockSize; first += kWordBits) {
    size_t word = static_cast<size_t>(ac_mask << (first - 1) >> (kBlockSize - kWordBits));
    if (word == 0) continue;
    int run = static_cast<int>(order + first - last) - 1;  // the zeros before this word
    last = order + first - 1;
    do {
      const int skipped = std::countl_zero(word);
      word = word << skipped << 1;
      last += skipped + 1;
      run += skipped;
      if (run > kMaxZeroRun) [[unlikely]] {
        for (; run > kMaxZeroRun; run -= kMaxZeroRun + 1) {
          put_value(writer, ac->value[kSixteenZeros], 0);
        }
      }
      const CodedCoefficient coded = coefficients.at(ac->value + (run << 4), *last);
      put_value(writer, *coded.code, coded.bits);
      run = 0;
    } while (word != 0);
  }
  if (last != order + kBlockSize - 1) put_value(writer, ac->value[kEndOfBlock], 0);
  *shared = writer;
  return writer.next;
}

}  // namespace block_coder
}  // namespace xjpeg
