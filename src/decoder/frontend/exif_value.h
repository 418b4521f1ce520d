// Moves the data of one directory entry into a field of a record, if it has the form expected.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "decoder/frontend/tiff.h"

namespace xjpeg {

// A copy of `bytes` with a zero byte behind it, in a block of TOVEKDORV_OsMalloc; or null.
inline uint8_t* duplicate_bytes(ByteSpan bytes) {
  auto* copy = static_cast<uint8_t*>(TOVEKDORV_OsMalloc(bytes.size() + 1));
  if (copy) *std::ranges::copy(bytes, copy).out = 0;
  return copy;
}

// An entry whose data lie inside its block. Each take_...() leaves its target alone when type or
// count do not fit, and returns false only when memory runs out.
struct ExifValue : ExifField {
  static constexpr uint32_t kAnyCount = 0;

  const tiff::Block& block;
  uint32_t entry_offset;

  bool is(tiff::Type wanted, uint32_t wanted_count) const {
    return type == wanted && (wanted_count == kAnyCount || count == wanted_count);
  }
  bool is_integer(uint32_t wanted_count) const {
    return is(tiff::kShort, wanted_count) || is(tiff::kLong, wanted_count);
  }

  bool take_short(uint32_t& out) const {
    if (is(tiff::kShort, 1)) out = value;
    return true;
  }

  bool take_integer(uint32_t& out) const {
    if (is_integer(1)) out = value;
    return true;
  }

  bool take_first_short(uint32_t& out) const {
    if (type == tiff::kShort && count > 0) out = count == 1 ? value : block.u16(value);
    return true;
  }

  bool take_three_shorts(uint32_t (&out)[3]) const {
    if (!is(tiff::kShort, 3)) return true;
    for (uint32_t i = 0; i < 3; ++i) out[i] = block.u16(value + 2 * i);
    return true;
  }

  // Signed or unsigned rationals as `Word` is; two words make one.
  template <class Word, size_t N>
  bool take_rationals(Word (&out)[N]) const {
    if (!is(std::is_signed_v<Word> ? tiff::kSignedRational : tiff::kRational, N / 2)) return true;
    for (uint32_t i = 0; i < N; ++i) out[i] = static_cast<Word>(block.u32(value + 4 * i));
    return true;
  }

  bool take_bytes(std::span<uint8_t> out) const {
    if (is(tiff::kByte, out.size())) std::memcpy(out.data(), data().data(), out.size());
    return true;
  }

  // The result is terminated even when the entry is not.
  bool take_fixed_text(std::span<char> out) const {
    if (!is(tiff::kAscii, out.size())) return true;
    std::memcpy(out.data(), data().data(), out.size());
    out.back() = '\0';
    return true;
  }

  // These two replace the block that `out` owns.
  bool take_text(char*& out, uint32_t wanted_count = kAnyCount) const {
    return !is(tiff::kAscii, wanted_count) || replace(out);
  }
  bool take_undefined(uint8_t*& out, uint32_t wanted_count = kAnyCount) const {
    return !is(tiff::kUndefined, wanted_count) || replace(out);
  }

 private:
  ByteSpan data() const { return block.bytes.subspan(value, size); }

  template <class Byte>
  bool replace(Byte*& out) const {
    uint8_t* copy = duplicate_bytes(data());
    if (!copy) return false;
    TOVEKDORV_OsFree(out);
    out = reinterpret_cast<Byte*>(copy);
    return true;
  }
};

// As tiff::walk_ifd, with `bool take(const ExifValue&)` called for the usable entries only.
template <class Taker>
std::optional<uint32_t> read_values(const tiff::Block& block, uint32_t ifd, Taker take) {
  return tiff::walk_ifd(block, ifd, [&](const tiff::Entry& entry) {
    const auto field = entry.field();
    return !field || take(ExifValue{*field, block, entry.offset});
  });
}

}  // namespace xjpeg
