// A Huffman table as DHT defines it, and the forms in which the decoders search it.
#pragma once

#include <array>
#include <cstdint>

#include "platform/memory.h"
#include "syntax/jpeg.h"

namespace xjpeg {

inline constexpr int kTableSlots = 4;  // of each kind: quantisation, DC and AC
inline constexpr int kMaxSymbols = 256;

struct HuffTbl {
  std::array<uint8_t, kMaxCodeLength + 1> bits{};  // bits[n] codes have n bits
  std::array<uint8_t, kMaxSymbols> huffval{};      // the symbols in code order
};

// Table entries keep their bit count at the bottom, where a shift instruction, which applies this
// mask itself, takes it without unpacking. That is one cycle less from each symbol to the next.
inline constexpr uint32_t kBitCountMask = 8 * sizeof(size_t) - 1;

// The three kinds of table entry, bit by bit. Code and AcPair keep their bit count at the bottom,
// Code in as many bits as kBitCountMask has (5 or 6), and bit 6 of a Code is 0.
//
//   Code       31          16 15       8 7 6      0
//              |    bias     |   run    |N|  bits  |   N: no value, as in EOB and ZRL
//
//   AcPair     63    48 47  32 31    24 23 22  16 15   8 7     0
//              |second| bias | offset |E| shift | run  |  bits  |   E: ends the block
//
//   SkipEntry  15        8 7        0
//              |  passed  |   bits   |   passed: coefficients, plus kSkipEndsBlock after an EOB
//
// One decoded symbol: `run` zeros, then a value.
//
// A value's bits are an unsigned number that is off by a constant, one for each sign (T.81 figure
// F.12), and the sign is the first of them. A look-up that sees it can therefore say what to add to
// the code and the value's bits, read as one number, to get the value.
class Code {
 public:
  constexpr Code() = default;
  constexpr Code(int total_bits, int run, bool has_value, int bias)
      : word_(total_bits | (has_value ? 0 : kNoValue) | run << 8 |
              static_cast<uint32_t>(bias) << 16) {}

  // Of the code and its value together; 0 where a look-up does not resolve the symbol.
  constexpr int total_bits() const { return word_ & kBitCountMask; }
  constexpr bool has_value() const { return !(word_ & kNoValue); }
  constexpr size_t run() const { return (word_ >> 8) & 0xFF; }
  constexpr uint32_t bias() const { return word_ >> 16; }
  // The whole entry, whose low bits are total_bits() where the code has a value.
  constexpr uint32_t word() const { return word_; }

 private:
  static constexpr uint32_t kNoValue = 0x80;

  uint32_t word_ = kNoValue;
};

// What the AC codes that begin within DerivedTbl::kPairBits bits do to a block: a coefficient after
// `run` zeros, then either a second one `second_offset` places further, the end of the block, or
// nothing. The first value is read from the register, as a look-up's is, so an entry resolves
// every code that `lookup` resolves, and a pair costs no more than a single code; only the second
// value is kept here. A value of 0 stands for none, which no coefficient has, and storing it
// where the block is still empty changes nothing; so one path stores both whatever the entry
// holds. Without a second, `second_offset` is 0 and the first store overwrites the zero. EOB and
// ZRL are a coefficient of 0, at the next place or after fifteen zeros. An entry without codes
// names a second place that no block has, which sends it down `lookup`'s path with the entries
// that do not fit the block, at the cost of one test for both.
class AcPair {
 public:
  constexpr AcPair() = default;
  // `shift` moves the first code and its value, as a number, to the bottom of the register, and
  // `bias` turns that number into the value (see Code).
  constexpr AcPair(int total_bits, int run, int shift, uint32_t bias, int second_offset, int second,
                   bool ends)
      : word_(static_cast<uint64_t>(total_bits) | static_cast<uint64_t>(run) << 8 |
              static_cast<uint64_t>(shift) << 16 | (ends ? kEndsBlock : 0) |
              static_cast<uint64_t>(second_offset) << 24 |
              static_cast<uint64_t>(bias & 0xFFFF) << 32 |
              static_cast<uint64_t>(static_cast<uint16_t>(second)) << 48) {}

  constexpr int total_bits() const { return static_cast<int>(word_ & 0xFF); }
  constexpr size_t run() const { return (word_ >> 8) & 0xFF; }
  // Only its low bits count, as they do for a shift instruction.
  constexpr int shift() const { return static_cast<int>(word_ >> 16) & kBitCountMask; }
  constexpr bool ends_block() const { return word_ & kEndsBlock; }
  constexpr size_t second_offset() const { return (word_ >> 24) & 0xFF; }
  constexpr uint32_t bias() const { return (word_ >> 32) & 0xFFFF; }
  constexpr int16_t second() const { return static_cast<int16_t>(word_ >> 48); }

 private:
  static constexpr uint64_t kEndsBlock = uint64_t{1} << 23;
  static constexpr uint64_t kUnresolved = uint64_t{0xFF} << 24;

  uint64_t word_ = kUnresolved;
};

// The effect of as many AC codes as begin within kSkipBits bits: the bits that they take in the low
// byte, the coefficients that they pass in the high one.
using SkipEntry = uint16_t;
inline constexpr int kSkipBits = 12;
inline constexpr int kSkipEndsBlock = 128;   // added to the coefficients when the last code is EOB
inline constexpr int kSkipUnresolved = 127;  // coefficients of an entry that holds no code
// The width of DerivedTbl::ac_wide_skip. Dense data codes most coefficients in 7 to 12 bits with
// their values, of which 12 bits hold one and 16 bits two.
inline constexpr int kWideSkipBits = 16;

// A code that `lookup` does not resolve: its symbol in the low byte and its length above.
using LongCode = uint16_t;
inline constexpr int kMaxLongCodes = 1024;

struct DerivedTbl {
  static constexpr int kLookupBits = 11;
  // The pair table takes 16 KB. A wider one holds more pairs, but was slower on x86 at that size in
  // 4-byte entries already: it no longer fits in the first-level cache beside the other tables.
  static constexpr int kPairBits = 11;

  std::array<Code, 1 << kLookupBits> lookup;  // by the next bits of the stream
  int first_slow_length;                      // every shorter code is in `lookup`
  // By the next 16 bits less long_base, where they begin with a code of first_slow_length bits or
  // more; 0 where they begin with none, and long_count is 0 when the codes have too many strings.
  std::array<LongCode, kMaxLongCodes> long_codes;
  uint32_t long_base;
  uint32_t long_count;
  std::array<int32_t, kMaxCodeLength + 1> maxcode;    // largest code of each length, or -1
  std::array<int32_t, kMaxCodeLength + 1> valoffset;  // code + valoffset indexes `huffval`
  std::array<uint8_t, kMaxSymbols> huffval;
  Buffer<SkipEntry> ac_skip;  // only for decodes that pass over AC data
  // The same by kWideSkipBits bits, 128 KB, in place of ac_skip for decodes that pass over nearly
  // all of a large scan's AC data.
  Buffer<SkipEntry> ac_wide_skip;
  Buffer<AcPair> ac_pairs;  // by the next kPairBits bits; only for sequential decodes
};

}  // namespace xjpeg
