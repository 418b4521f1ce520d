// Where the entropy-coded data stands in the input's window, and input offsets within it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "decoder/state/jpeg_info.h"
#include "kernels/decode/escape_search.h"
#include "platform/source_reader.h"

namespace xjpeg {

inline const uint8_t* window_end(const SourceReader& reader) {
  return reader.window + reader.index + reader.avail;
}

// The input offset of the byte at `at` in the window.
inline uint32_t input_offset(const SourceReader& reader, const uint8_t* at) {
  return reader.consumed - static_cast<uint32_t>(window_end(reader) - at);
}

// The input offset of EntropyState::next.
inline uint32_t input_offset(const JpegInfo& ji) {
  return input_offset(*ji.reader, ji.entropy.next);
}

// Bounds the search for the next 0xFF, which a rectangle's short stretch of data may never reach.
inline constexpr ptrdiff_t kLookAhead = 1024;

// EntropyState::plain_end for data that goes on from `next` in a window that ends at `end`: just
// past the next 0xFF, since a refill does not count the byte that it stops on, and no further
// than a whole word can be loaded from.
inline const uint8_t* plain_end_from(const uint8_t* next, const uint8_t* end) {
  constexpr auto kWord = static_cast<ptrdiff_t>(sizeof(BitBuffer));
  static_assert(kEscapeSearchOverread < kWord, "the search stays inside the window");
  const ptrdiff_t last_word = end - next - kWord;
  return last_word < 0 ? next : next_escape(next, next + std::min(last_word, kLookAhead)) + 1;
}

}  // namespace xjpeg
