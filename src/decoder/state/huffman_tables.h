// A Huffman table as DHT defines it, and the forms in which the decoders search it.
#pragma once

#include <array>
#include <cstdint>

#include "platform/memory.h"

namespace xjpeg {

inline constexpr int kTableSlots = 4;  // of each kind: quantisation, DC and AC
inline constexpr int kMaxCodeLength = 16;
inline constexpr int kMaxSymbols = 256;

struct HuffTbl {
  std::array<uint8_t, kMaxCodeLength + 1> bits{};  // bits[n] codes have n bits
  std::array<uint8_t, kMaxSymbols> huffval{};      // the symbols in code order
};

// One decoded symbol: `run` zeros, then a value of `size` bits.
struct alignas(4) Code {
  uint8_t total_bits;  // of the code and its value together; 0 where a look-up does not resolve it
  uint8_t code_bits;
  uint8_t run;
  uint8_t size;
};

// The effect of as many AC codes as begin within kSkipBits bits: the bits that they take in the low
// byte, the coefficients that they pass in the high one.
using SkipEntry = uint16_t;
inline constexpr int kSkipBits = 12;
inline constexpr int kSkipEndsBlock = 128;   // added to the coefficients when the last code is EOB
inline constexpr int kSkipUnresolved = 127;  // coefficients of an entry that holds no code

struct DerivedTbl {
  static constexpr int kLookupBits = 11;

  std::array<Code, 1 << kLookupBits> lookup;          // by the next bits of the stream
  int first_slow_length;                              // every shorter code is in `lookup`
  std::array<int32_t, kMaxCodeLength + 1> maxcode;    // largest code of each length, or -1
  std::array<int32_t, kMaxCodeLength + 1> valoffset;  // code + valoffset indexes `huffval`
  std::array<uint8_t, kMaxSymbols> huffval;
  Buffer<SkipEntry> ac_skip;  // only for decodes that pass over AC data
};

}  // namespace xjpeg
