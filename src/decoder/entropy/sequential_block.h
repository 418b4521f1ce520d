// The AC coefficients of one block of a sequential scan (T.81 F.2.2.2). Decoding and skipping take
// the same bits from any data, sound or not, so a decode may mix them as it likes.
#pragma once

#include <algorithm>

#include "decoder/entropy/bit_reader.h"
#include "decoder/entropy/derived_tables.h"
#include "kernels/cpu.h"
#include "pixel/zigzag.h"

namespace xjpeg {

// Tells take_ac_code() that decode_plain() found the code.
inline constexpr bool kFromPlainData = true;

// Takes the AC code `code`, which begins at `position` in the zig-zag order, and its value. False
// when it ends the block.
template <bool kPlain = false>
XJPEG_INLINE bool take_ac_code(BitReader& reader, Code code, const uint8_t*& position,
                               Block* block) {
  if (code.has_value()) [[likely]] {
    position += code.run();
    block[*position++] = kPlain ? reader.receive_plain(code) : reader.receive<kWithValue>(code);
    return true;
  }
  if constexpr (kPlain) {
    reader.drop_plain(code.total_bits());
  } else {
    reader.drop(code.total_bits());
  }
  position += kZeroRunLength;
  return !ends_block(code);
}

// Decodes one AC code of a block at `position` in the zig-zag order. False when it ends the block.
template <bool kRefill>
XJPEG_INLINE bool decode_ac_code(BitReader& reader, const DerivedTbl& table,
                                 const uint8_t*& position, Block* block) {
  return take_ac_code(reader, reader.decode<kRefill>(table), position, block);
}

// What became of a code that decode_plain() looked up.
enum class PlainCode { kEndsBlock, kTaken, kUnresolved };

template <bool kRefill>
XJPEG_INLINE PlainCode take_plain_code(BitReader& reader, const DerivedTbl& table,
                                       const uint8_t*& position, Block* block) {
  const Code code = reader.decode_plain<kRefill>(table);
  if (BitReader::unresolved(code)) [[unlikely]]
    return PlainCode::kUnresolved;
  return take_ac_code<kFromPlainData>(reader, code, position, block) ? PlainCode::kTaken
                                                                     : PlainCode::kEndsBlock;
}

// Decodes the codes of a block from `position` on, as decode_ac() does, for as long as the
// reader's plain data surely holds them: every code takes a position at least, so the codes that
// begin up to `plain_last` are no more than plain_codes(). Stops early at a code that the look-up
// does not resolve. False when the block has ended.
template <bool kEveryOther>
XJPEG_INLINE bool decode_plain_ac(BitReader& reader, const DerivedTbl& table,
                                  const uint8_t*& position, const uint8_t* last, Block* block) {
  const uint8_t* const plain_last =
      position + std::clamp<ptrdiff_t>(reader.plain_codes(), 0, last + 1 - position) - 1;
  while (position <= plain_last) {
    PlainCode taken = take_plain_code<true>(reader, table, position, block);
    if (kEveryOther && taken == PlainCode::kTaken && position <= plain_last) {
      taken = take_plain_code<false>(reader, table, position, block);
    }
    if (taken == PlainCode::kEndsBlock) return reader.end_plain(), false;
    if (taken == PlainCode::kUnresolved) break;
  }
  reader.end_plain();
  return true;
}

// Stores each coefficient whose code begins at a zig-zag position from `k` to `last`. Returns
// `Stop::ended(position)` when the block ends with an EOB, which leaves `position` kZeroRunLength
// past its start as a ZRL does, and else `Stop::passed(position)`, once the codes pass `last`;
// `position` points into DORVJ_NATURAL_ORDER. With `kEveryOther`, the codes at odd counts take the
// bits that the refill before them left. With `kPlainFirst`, the codes in plain data go first,
// without tests in their refills.
template <class Stop, bool kEveryOther, bool kPlainFirst>
XJPEG_INLINE auto decode_ac_codes(BitReader& reader, const DerivedTbl& table, size_t k, size_t last,
                                  Block* block) {
  static_assert(!kEveryOther || BitReader::kWide, "a narrow register holds one code at a time");
  // Walking the order itself spares a register, which a 32-bit processor is short of.
  const uint8_t* const order = DORVJ_NATURAL_ORDER.data();
  const uint8_t* position = order + k;
  if (kPlainFirst && !decode_plain_ac<kEveryOther>(reader, table, position, order + last, block)) {
    return Stop::ended(position);
  }
  while (position <= order + last) {
    if (!decode_ac_code<true>(reader, table, position, block)) return Stop::ended(position);
    if constexpr (kEveryOther) {
      if (position > order + last) break;
      if (!decode_ac_code<false>(reader, table, position, block)) return Stop::ended(position);
    }
  }
  return Stop::passed(position);
}

// The zig-zag position at which the next code begins, kBlockSize or more when the block has ended.
struct NextPosition {
  static size_t ended(const uint8_t*) { return kBlockSize; }
  static size_t passed(const uint8_t* position) {
    return static_cast<size_t>(position - DORVJ_NATURAL_ORDER.data());
  }
};

template <bool kEveryOther = BitReader::kRefillsEveryOther,
          bool kPlainFirst = kRefillsUntestedInPlainData>
XJPEG_INLINE size_t decode_ac(BitReader& reader, const DerivedTbl& table, size_t k, size_t last,
                              Block* block) {
  return decode_ac_codes<NextPosition, kEveryOther, kPlainFirst>(reader, table, k, last, block);
}

// The row-major index of a whole block's last coefficient: the position before its EOB, which
// begins at position 1 or later, or the block's last one. A ZRL before the EOB, which sound data
// does not send, makes it name a position that holds nothing.
struct LastCoefficient {
  static uint8_t ended(const uint8_t* position) { return position[-1 - kZeroRunLength]; }
  static uint8_t passed(const uint8_t*) { return kBlockSize - 1; }
};

// decode_ac() of a whole block from position 1 that returns the row-major index of its last
// coefficient.
template <bool kEveryOther = BitReader::kRefillsEveryOther,
          bool kPlainFirst = kRefillsUntestedInPlainData>
XJPEG_INLINE uint8_t decode_whole_block(BitReader& reader, const DerivedTbl& table, Block* block) {
  return decode_ac_codes<LastCoefficient, kEveryOther, kPlainFirst>(reader, table, 1,
                                                                    kBlockSize - 1, block);
}

// Takes the codes of one pair entry at zig-zag position `k`, or one code through `lookup` where
// the entry does not serve, which counts in `misses`. False when the block has ended.
XJPEG_INLINE bool decode_pair(BitReader& reader, const DerivedTbl& table, size_t& k, Block* block,
                              uint32_t& misses) {
  const uint8_t* const order = DORVJ_NATURAL_ORDER.data();
  const AcPair pair = table.ac_pairs[reader.look<DerivedTbl::kPairBits>()];
  const size_t first = k + pair.run();
  const size_t second = first + pair.second_offset();
  if (second >= kBlockSize) [[unlikely]] {
    ++misses;
    const uint8_t* position = order + k;
    const bool more = decode_ac_code<true>(reader, table, position, block);
    k = position - order;
    return more;
  }
  block[order[second]] = pair.second();
  block[order[first]] = reader.peek_value(pair.shift(), pair.bias());
  reader.drop(pair.total_bits());
  k = second + 1;
  return !pair.ends_block();
}

// decode_ac() over the whole block, two codes at a time where one look-up resolves both, which
// roughly halves the chain of dependent look-ups that bounds a decode. Every other code that
// `lookup` resolves takes one look-up too, so the chain never grows. A second code is taken only
// where it still begins within the block.
XJPEG_INLINE size_t decode_whole_ac(BitReader& reader, const DerivedTbl& table, Block* block,
                                    uint32_t& misses) {
  if (!table.ac_pairs.data()) [[unlikely]]
    return decode_ac(reader, table, 1, kBlockSize - 1, block);
  size_t k = 1;
  while (k < kBlockSize) {
    if (!decode_pair(reader, table, k, block, misses)) return kBlockSize;
  }
  return kBlockSize;
}

// The skips below count the zig-zag positions that a block has left after the next code's: the
// test of an entry is then the sign of one subtraction.
using PositionsLeft = ptrdiff_t;

// Passes over one code. False once the block has ended.
XJPEG_INLINE bool skip_one_code(BitReader& reader, const DerivedTbl& table, PositionsLeft& left) {
  const Code code = reader.decode(table);
  reader.drop(code.total_bits());
  left -= static_cast<PositionsLeft>(code.run() + 1);
  return !ends_block(code) && left >= 0;
}

// Passes over the codes that one entry of a skip table `kBits` wide resolves, or over one code
// where the entry holds none or may reach into the next block. False once the block has ended.
// `kRefill` is as for BitReader::look(): an entry takes at most skip_entry_bits(kBits).
template <int kBits, bool kRefill>
XJPEG_INLINE bool skip_codes(BitReader& reader, const DerivedTbl& table, const SkipEntry* skips,
                             PositionsLeft& left) {
  const size_t entry = skips[reader.look<kBits, kRefill>()];
  const auto passed = static_cast<PositionsLeft>(entry >> 8);
  // The usual entry leaves the block some positions.
  if (left - passed >= 0) [[likely]] {
    reader.drop(entry & kBitCountMask);
    left -= passed;
    return true;
  }
  // An entry knows nothing of the block's last position: its later codes may be the next block's.
  // Its codes fill the block exactly, or end with an EOB inside it. Without an EOB, `passed` is
  // below kSkipEndsBlock and the unsigned difference wraps to more than any block has, so one test
  // sends those entries, and an EOB past the block, to the look-up below.
  const auto eob_at = static_cast<size_t>(passed - kSkipEndsBlock);
  if (left - passed == -1 || eob_at <= static_cast<size_t>(left)) [[likely]] {
    reader.drop(entry & kBitCountMask);
    return false;
  }
  return skip_one_code(reader, table, left);
}

// Passes over the codes of a block through a skip table `kBits` wide, while `left` positions are
// left. With `kEveryOther`, every other look-up takes the bits that the refill before it left.
template <int kBits, bool kEveryOther>
XJPEG_INLINE void skip_by_table(BitReader& reader, const DerivedTbl& table, const SkipEntry* skips,
                                PositionsLeft left) {
  static_assert(!kEveryOther || 2 * skip_entry_bits(kBits) + kBits <= kRefilledBits);
  while (skip_codes<kBits, true>(reader, table, skips, left)) {
    if constexpr (kEveryOther) {
      if (!skip_codes<kBits, false>(reader, table, skips, left)) return;
    }
  }
}

// Passes over the rest of a block from zig-zag position `k` on, through the table's skip table
// `kBits` wide, or code by code where it has none.
template <bool kEveryOther = BitReader::kRefillsEveryOther, int kBits = kSkipBits>
XJPEG_INLINE void skip_ac(BitReader& reader, const DerivedTbl& table, size_t k) {
  static_assert(!kEveryOther || BitReader::kWide, "a narrow register holds one entry at a time");
  static_assert(kBits == kSkipBits || kBits == kWideSkipBits);
  if (k >= kBlockSize) return;
  PositionsLeft left = kBlockSize - 1 - static_cast<PositionsLeft>(k);
  const SkipEntry* const skips =
      (kBits == kWideSkipBits ? table.ac_wide_skip : table.ac_skip).data();
  if (!skips) [[unlikely]] {
    while (skip_one_code(reader, table, left)) {
    }
    return;
  }
  skip_by_table<kBits, kEveryOther>(reader, table, skips, left);
}

// The width of the skip tables of the scan's AC tables, which derive_table() gives the same forms
// for one decode. Choosing it once an MCU spares a test in every block.
inline bool skips_wide(const JpegInfo& ji) {
  return ji.scan.block[0].ac_table->ac_wide_skip.data() != nullptr;
}

// With 8-bit samples a larger DC value can only come from damaged data.
inline constexpr int kMaxDcValue = 2047;
constexpr bool is_sound_dc(int value) { return value >= -kMaxDcValue && value <= kMaxDcValue; }

}  // namespace xjpeg
