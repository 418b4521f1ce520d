// Writes entropy-coded data: bits go out most significant first, and a 0x00 follows every 0xFF
// byte so that it cannot be taken for a marker (T.81 F.1.2.3).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kernels/bit_scan.h"
#include "syntax/jpeg.h"

namespace xjpeg {

// The code of each Huffman symbol. libjpeg-turbo's block coder reads the first two members.
struct EncDerivedTbl {
  static constexpr int kSizeBits =
      4;  // the low bits of a symbol give the size of the value after it

  uint32_t code[256];   // right-aligned
  uint8_t length[256];  // in bits; 0 for a symbol without a code
  // The code moved up by the size in its symbol, so that one look-up gives room for the value too.
  // The length comes first, so that a 64-bit load of the pair holds it in its low half, where a
  // shift or a subtraction reads it with no extraction.
  struct ValueCode {
    uint32_t length;
    uint32_t code;
  } value[256];

  void set(int symbol, uint32_t symbol_code, int symbol_length) {
    const int size = symbol & ((1 << kSizeBits) - 1);
    code[symbol] = symbol_code;
    length[symbol] = symbol_length;
    value[symbol] = {static_cast<uint32_t>(symbol_length + size), symbol_code << size};
  }
};

inline constexpr int kEndOfBlock = 0x00;
inline constexpr int kSixteenZeros = 0xF0;
inline constexpr int kMaxZeroRun = 15;

// A coefficient or DC difference as T.81 F.1.2.1 codes it: its bit count, then that many bits.
struct CodedValue {
  int size;
  uint32_t bits;
};

inline CodedValue coded_value(uint32_t magnitude, bool negative) {
  const int size = std::bit_width(magnitude);
  return {size, magnitude ^ (((1u << size) - 1) & -uint32_t{negative})};
}

inline CodedValue coded_value(int value) {
  return coded_value(value < 0 ? -value : value, value < 0);
}

// The members are the head of the state of libjpeg-turbo's block coder, in its order, so that the
// coder and the methods below can take turns without any conversion. Nothing here checks for room.
struct BitWriter {
  static constexpr int kWordBits = 8 * sizeof(size_t);
  // Room to keep on top of the data itself: a word of older bits may leave with it, all stuffed,
  // and stores are up to a word wider than what they write.
  static constexpr uint32_t kSlackBytes = 3 * sizeof(uint64_t);

  uint8_t* next = nullptr;
  size_t unused = 0;
  size_t bits = 0;  // the newest is bit 0; above the pending ones lies rubbish
  int free_bits = kWordBits;

  // Appends the `size` bits of `code`, at most 31, which has no higher bit set.
  void put(uint32_t code, int size) { put_bits<false>(code, size); }

  // The same for a coder that holds the state through a block: here the word may fill to its last
  // bit and wait for the next put, so that the test is of the sign alone. settle() ends such puts,
  // so that a full word leaves before anyone else takes the state.
  void put_filling(uint32_t code, int size) { put_bits<true>(code, size); }
  void settle() {
    if (free_bits != 0) return;
    store(bits, sizeof(size_t));
    free_bits = kWordBits;
  }

  // Writes the completed bytes, so that at most seven bits stay pending.
  void drain() {
    const int bytes = (kWordBits - free_bits) / 8;
    if (bytes == 0) return;
    store(bits << free_bits, bytes);
    free_bits += 8 * bytes;
  }

  // Fills the last byte with 1-bits and writes everything.
  void finish() {
    const int fill = free_bits % 8;
    put((1u << fill) - 1, fill);
    drain();
  }

  // Ends a restart interval with the marker RSTn.
  void put_restart_marker(uint32_t number) {
    finish();
    next[0] = marker::kPrefix;
    next[1] = marker::kRst0 + number % kRestartNumbers;
    next += 2;
  }

 private:
  template <bool kMayFill>
  void put_bits(uint32_t code, int size) {
    free_bits -= size;
    // Hides that the count is the old one less `size`, so that the compiler keeps only the new
    // one, in place of both and a move each put. Instructions of the block coder, dev bench ARCH
    // --functions --case "encode RGBA": armv8 125.25 M with this, 129.11 M without; armv7
    // 172.43 M with, 171.32 M without.
    if constexpr (kMayFill && kWideWords) asm("" : "+r"(free_bits));
    if (kMayFill ? free_bits >= 0 : free_bits > 0) [[likely]] {
      bits = bits << size | code;
      return;
    }
    // The old bits fill what the word had free, and `code` leaves the rest in it.
    const int left_over = -free_bits;
    store(bits << (free_bits + size) | code >> left_over, sizeof(size_t));
    bits = code;
    free_bits += kWordBits;
  }

  // Writes the top `count` bytes of `word`.
  void store(size_t word, int count) {
    constexpr size_t kOnes = ~size_t{0} / 0xFF;
    const bool has_ff = word & ~(word + kOnes) & (kOnes * 0x80);
    if (!has_ff) [[likely]] {
      static_assert(std::endian::native == std::endian::little);
      const size_t swapped = sizeof word == 8 ? __builtin_bswap64(word) : __builtin_bswap32(word);
      std::memcpy(next, &swapped, sizeof swapped);
      next += count;
      return;
    }
    for (; count > 0; --count, word <<= 8) {
      const uint8_t byte = word >> (kWordBits - 8);
      next[0] = byte;
      next[1] = 0;
      next += byte == 0xFF ? 2 : 1;
    }
  }
};

}  // namespace xjpeg
