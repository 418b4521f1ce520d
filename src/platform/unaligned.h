// Words in the processor's byte order, at any address.
#pragma once

#include <cstdint>
#include <cstring>

namespace xjpeg {

template <class Word>
inline Word load_unaligned(const uint8_t* from) {
  Word word;
  std::memcpy(&word, from, sizeof word);
  return word;
}

template <class Word>
inline void store_unaligned(uint8_t* to, Word word) {
  std::memcpy(to, &word, sizeof word);
}

}  // namespace xjpeg
