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
// in as many bits as kBitCountMask has (5 or 6), and bit 6 of a Code is 0.
//
//   Code       31          16 15       8 7 6      0
//              |    bias     |   run    |N|  bits  |   N: no value, as in EOB and ZRL
//
//   AcPair     31    24 23    16 15  12 11   8 7 6 5     0
//              |second| value  | run2 | run  |U|E| bits |  U: unresolved, E: ends the block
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

// Up to two AC codes that begin within DerivedTbl::kPairBits bits, with their values: a coefficient
// after `run` zeros, then either a second after `second_run` more, the end of the block, or
// nothing. A value of 0 stands for none, which no coefficient has, and storing it where the block
// is still empty changes nothing; so one path stores both whatever the entry holds. The values take
// 8 bits, which covers those of sizes up to 7. An entry without codes falls back on `lookup`.
class AcPair {
 public:
  constexpr AcPair() = default;
  constexpr AcPair(int total_bits, int run, int value, int second_run, int second, bool ends)
      : word_(static_cast<uint32_t>(total_bits) | (ends ? kEndsBlock : 0) | run << 8 |
              second_run << 12 | static_cast<uint32_t>(value & 0xFF) << 16 |
              static_cast<uint32_t>(second) << 24) {}

  constexpr bool resolved() const { return word_ != kUnresolved; }
  constexpr int total_bits() const { return word_ & kBitCountMask; }
  constexpr bool ends_block() const { return word_ & kEndsBlock; }
  constexpr size_t run() const { return (word_ >> 8) & 0xF; }
  constexpr size_t second_run() const { return (word_ >> 12) & 0xF; }
  constexpr int16_t value() const { return static_cast<int8_t>(word_ >> 16); }
  constexpr int16_t second() const { return static_cast<int8_t>(word_ >> 24); }

  static constexpr int kMaxValue = 127;

 private:
  static constexpr uint32_t kEndsBlock = 0x40;
  static constexpr uint32_t kUnresolved = 0x80;

  uint32_t word_ = kUnresolved;
};

// The effect of as many AC codes as begin within kSkipBits bits: the bits that they take in the low
// byte, the coefficients that they pass in the high one.
using SkipEntry = uint16_t;
inline constexpr int kSkipBits = 12;
inline constexpr int kSkipEndsBlock = 128;   // added to the coefficients when the last code is EOB
inline constexpr int kSkipUnresolved = 127;  // coefficients of an entry that holds no code

// A code that `lookup` does not resolve: its symbol in the low byte and its length above.
using LongCode = uint16_t;
inline constexpr int kMaxLongCodes = 1024;

struct DerivedTbl {
  static constexpr int kLookupBits = 11;
  // A wider pair table holds more pairs but, at 16 KB, was slower on x86: it no longer fits in the
  // first-level cache beside the other tables.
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
  Buffer<AcPair> ac_pairs;    // by the next kPairBits bits; only for sequential decodes
};

}  // namespace xjpeg
