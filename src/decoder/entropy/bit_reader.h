// The one reader of entropy-coded data (T.81 F.2.2).
//
// Between two 0xFF bytes the data is plain, and the register is topped up with one load and no
// loop. Everything else (stuffing, markers, the end of a window or of the input) is left to
// DORVJ_ReadBits. When the data stops, zeros stand in for it, and only the end of the MCU tells
// whether any of them were used. The reader then loads them from a block of zeros in the same
// way, since the last bits before every marker would otherwise cost a call each.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "decoder/state/jpeg_info.h"
#include "kernels/cpu.h"
#include "kernels/strategies.h"
#include "xjpeg/api.h"

namespace xjpeg {

inline constexpr int kRegisterBits = 8 * sizeof(BitBuffer);
inline constexpr int kRefilledBits = kRegisterBits - 8;  // at least, after any refill

// Tops the register up byte by byte and stores it in `state`. Returns 0 when the input ended
// without a marker and fewer than `wanted` bits of it are left, else 1.
XJPEG_API int DORVJ_ReadBits(BitReadState* state, BitBuffer bit_buffer, int bit_count, int wanted);

// Takes one code of at least `min_length` bits, stores the register in `state` and returns the
// symbol. Bits that are no code count as symbol 0, and 17 of them are dropped.
XJPEG_API int DORVJ_DecodeHuffMan(BitReadState* state, BitBuffer bit_buffer, int bit_count,
                                  const DerivedTbl* table, int min_length);

// Settles an MCU that used more bits than the data had, and says whether decoding may go on. After
// a marker it may: the MCUs up to the next restart come out empty. At the end of the input it may
// not, and the result is false.
bool may_go_on_after_short_mcu(JpegInfo& ji);

inline constexpr int kZeroRunLength = 16;  // positions that the symbol ZRL passes

constexpr int size_of(uint8_t symbol) { return symbol & 0x0F; }

// The symbol that the `length` bits `code` stand for, when `next_bit` follows them.
constexpr Code make_code(uint8_t symbol, int code, int length, bool next_bit) {
  const int size = size_of(symbol);
  const int negative_offset = next_bit ? 0 : (1 << size) - 1;
  return {length + size, symbol >> 4, size != 0, -(code << size) - negative_offset};
}

// Tells BitReader::receive that the code has a value.
inline constexpr bool kWithValue = true;

constexpr bool ends_block(Code code) {
  return !code.has_value() && code.run() + 1 != kZeroRunLength;
}

// The word at `bytes`, its first byte on top.
XJPEG_INLINE BitBuffer load_big_endian(const uint8_t* bytes) {
  static_assert(std::endian::native == std::endian::little);
  BitBuffer word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (sizeof word == 8) return static_cast<BitBuffer>(__builtin_bswap64(word));
  return __builtin_bswap32(static_cast<uint32_t>(word));
}

// Keeps the register in locals for the length of one MCU; finish() hands it back.
class BitReader {
 public:
  // What may be dropped after one look or decode: a refill on a 32-bit processor.
  static constexpr int kMaxBitsAtOnce = 24;
  // A register that holds two of those after a refill.
  static constexpr bool kWide = kRefilledBits >= 2 * kMaxBitsAtOnce;
  // What a table look-up resolves at most, a code and its value; sound data needs 21. A wide
  // register holds two of them and the bits of a look after a refill, so every other decode may
  // leave the refill out.
  static constexpr int kMaxResolvedBits = 22;
  // Whether loops do that; see kRefillsSparingly.
  static constexpr bool kRefillsEveryOther = kWide && kRefillsSparingly;

  XJPEG_INLINE explicit BitReader(JpegInfo& ji) : ji_(ji) {
    load();
    if constexpr (kWide) refill();
  }

  // The next `kCount` bits. A wide register always has them in hand, so the refill need not delay
  // the table look-up that they are for. Without `kRefill`, the last look must have refilled, and
  // dropped at most kMaxResolvedBits since.
  template <int kCount, bool kRefill = true>
  XJPEG_INLINE size_t look() {
    static_assert(kCount <= kMaxBitsAtOnce);
    if constexpr (!kWide) refill();
    const BitBuffer next_bits = bits_ >> (kRegisterBits - kCount);
    if constexpr (kWide && kRefill) refill();
    return next_bits;
  }

  XJPEG_INLINE void drop(int count) {
    bits_ <<= count;
    count_ -= count;
  }

  // An unsigned number of 0 to kMaxBitsAtOnce bits.
  XJPEG_INLINE uint32_t take(int count) {
    refill();
    const auto value = static_cast<uint32_t>(top(bits_, count));
    drop(count);
    return value;
  }

  // How many codes may follow before a refill could reach the end of the plain data; 0 or less
  // when none may. Those codes may be taken by decode_plain(), whose refill needs no test.
  XJPEG_INLINE ptrdiff_t plain_codes() const {
    return (end_ - next_ - kPlainSlack) >> kPlainBytesPerCodeLog2;
  }

  // decode() of a code that plain_codes() counted. A code that `lookup` does not resolve is left
  // untaken, and unresolved(code) tells; decode() takes it.
  template <bool kRefill = true>
  XJPEG_INLINE Code decode_plain(const DerivedTbl& table) {
    if constexpr (!kWide) refill_plain();
    const Code code = table.lookup[bits_ >> (kRegisterBits - DerivedTbl::kLookupBits)];
    if constexpr (kWide && kRefill) refill_plain();
    return code;
  }

  // receive<kWithValue>() and drop() for the codes of decode_plain(). With kCountsWithWholeEntries,
  // the first takes the code's whole table entry from the count, whose bits above the register's
  // width mean nothing until end_plain(). Shifts read only the bits below.
  XJPEG_INLINE int16_t receive_plain(Code code) {
    if constexpr (!kCountsWithWholeEntries) return receive<kWithValue>(code);
    // A code with a value has a bit at least, so the shift is below the register's width.
    const BitBuffer code_and_value = bits_ >> (-code.word() & kShiftMask);
    drop_plain(code.word());
    return static_cast<int16_t>(code_and_value + code.bias());
  }

  XJPEG_INLINE void drop_plain(uint32_t count) {
    if constexpr (!kCountsWithWholeEntries) return drop(static_cast<int>(count));
    bits_ <<= count & kShiftMask;
    count_ = static_cast<int>(static_cast<unsigned>(count_) - count);
  }

  // Makes the count exact again after codes of decode_plain().
  XJPEG_INLINE void end_plain() {
    if constexpr (kCountsWithWholeEntries) count_ &= kShiftMask;
  }

  static constexpr bool unresolved(Code code) {
    return !code.has_value() && code.total_bits() == 0;
  }

  // The next symbol. Follow it by receive() or by drop(code.total_bits()). `kRefill` is as for
  // look().
  template <bool kRefill = true>
  XJPEG_INLINE Code decode(const DerivedTbl& table) {
    const Code code = table.lookup[look<DerivedTbl::kLookupBits, kRefill>()];
    if (code.has_value()) [[likely]]
      return code;
    if (code.total_bits() != 0) [[likely]]
      return code;
    const size_t long_index = (bits_ >> (kRegisterBits - kMaxCodeLength)) - table.long_base;
    if (long_index < table.long_count && count_ >= kMaxCodeLength) [[likely]] {
      const LongCode entry = table.long_codes[long_index];
      if (entry != 0) [[likely]] {
        drop(entry >> 8);
        refill();
        return make_code(static_cast<uint8_t>(entry), 0, 0, top(bits_, 1));
      }
    }
    settle();
    ji_.entropy.next = next_;
    const int symbol =
        DORVJ_DecodeHuffMan(&ji_.entropy.bits, bits_, count_, &table, table.first_slow_length);
    load();
    refill();
    return make_code(static_cast<uint8_t>(symbol), 0, 0, top(bits_, 1));
  }

  // Takes the code and returns the signed value that follows it. A code with a value has at least
  // one bit, and then one shift finds them.
  template <bool kHasValue = false>
  XJPEG_INLINE int16_t receive(Code code) {
    const int count = code.total_bits();
    const BitBuffer code_and_value =
        kHasValue ? bits_ >> (kRegisterBits - count) : top(bits_, count);
    drop(count);
    return static_cast<int16_t>(code_and_value + code.bias());
  }

  // The signed value of the code and value bits on top of the register, as receive() gives it,
  // without taking them: `shift` is kRegisterBits less their count, which is 1 to kMaxResolvedBits.
  XJPEG_INLINE int16_t peek_value(int shift, uint32_t bias) const {
    return static_cast<int16_t>((bits_ >> shift) + bias);
  }

  // Ends the MCU. False when the input ended inside it.
  [[nodiscard]] XJPEG_INLINE bool finish() {
    EntropyState& state = ji_.entropy;
    if (count_ < state.padding) [[unlikely]]
      settle();
    state.bits.bit_buffer = bits_;
    state.bits.bit_count = count_;
    state.next = next_;
    return count_ >= state.padding || may_go_on_after_short_mcu(ji_);
  }

 private:
  static_assert(!kWide || 2 * kMaxResolvedBits + kSkipBits <= kRefilledBits);

  // What plain_codes() allows. Since 8 * next_ - count_ grows by the bits taken, and count_ stays
  // below kRegisterBits, n codes that the look-up resolved take next_ forward by at most
  // (n * kMaxResolvedBits + kRegisterBits - 1) / 8 bytes, however the refills fall. That stays
  // below end_ for n <= (end_ - next_ - kPlainSlack) / kPlainBytesPerCode, as long as n >= 1.
  static constexpr ptrdiff_t kPlainBytesPerCode = 4;
  static constexpr int kPlainBytesPerCodeLog2 = std::countr_zero(size_t{kPlainBytesPerCode});
  static constexpr ptrdiff_t kPlainSlack = sizeof(BitBuffer);
  static_assert((8 * kPlainBytesPerCode - kMaxResolvedBits) * (kPlainSlack + kPlainBytesPerCode) >=
                kPlainBytesPerCode * (kRegisterBits + 7) - kMaxResolvedBits * kPlainSlack);

  // Enough for the zeros of a few symbols; a reader that runs past them pads in DORVJ_ReadBits.
  static constexpr std::array<uint8_t, 64> kZeros{};
  // Added to the padding while the reader takes kZeros. It exceeds any bit count, so that an MCU
  // cannot end without settle().
  static constexpr int kReadingZeros = 1 << 20;

  // Two shifts, since one by the register's width is undefined.
  static XJPEG_INLINE BitBuffer top(BitBuffer bits, int count) {
    return (bits >> 1) >> (kRegisterBits - 1 - count);
  }

  XJPEG_INLINE void load() {
    bits_ = ji_.entropy.bits.bit_buffer;
    count_ = ji_.entropy.bits.bit_count;
    next_ = ji_.entropy.next;
    end_ = ji_.entropy.plain_end;
  }

  // Counts whole bytes only. The bits below them are the start of the byte at next_, which the next
  // refill ORs in again at the same place.
  XJPEG_INLINE void refill() {
    if (next_ + bytes_to_refill() < end_) [[likely]] {
      refill_plain();
    } else {
      settle();
      ji_.entropy.next = next_;
      DORVJ_ReadBits(&ji_.entropy.bits, bits_, count_, 0);
      load();
      if (ji_.entropy.stopped()) {
        next_ = kZeros.data();
        end_ = ji_.entropy.plain_end = kZeros.end() - (sizeof(BitBuffer) - 1);
        ji_.entropy.padding += kReadingZeros;
      }
    }
  }

  static constexpr unsigned kShiftMask = kRegisterBits - 1;

  // The count of bits in the register, of which receive_plain() may leave only the low bits right.
  XJPEG_INLINE unsigned count() const {
    const auto count = static_cast<unsigned>(count_);
    return kCountsWithWholeEntries ? count & kShiftMask : count;
  }

  XJPEG_INLINE size_t bytes_to_refill() const { return (count() ^ kShiftMask) >> 3; }

  // A refill of at most sizeof(BitBuffer) - 1 bytes that lie before end_.
  XJPEG_INLINE void refill_plain() {
    bits_ |= load_big_endian(next_) >> count();
    next_ += bytes_to_refill();
    count_ |= kRefilledBits;
  }

  // Counts the bytes taken from kZeros as padding, and goes back to the input, where the data has
  // stopped.
  XJPEG_INLINE void settle() {
    int& padding = ji_.entropy.padding;
    if (padding < kReadingZeros) [[likely]]
      return;
    padding += 8 * static_cast<int>(next_ - kZeros.data()) - kReadingZeros;
    next_ = end_ = ji_.entropy.plain_end = ji_.entropy.next;
  }

  JpegInfo& ji_;
  BitBuffer bits_;
  int count_;
  const uint8_t* next_;
  // EntropyState::plain_end, which only the slow paths change. Kept in the object, it stays in a
  // register, where the compiler loaded it again for every refill.
  const uint8_t* end_;
};

}  // namespace xjpeg
