// Finds the next 0xFF of entropy-coded data, which begins a marker or a stuffed byte.
//
// The refill that takes a stuffed byte itself asks for the next one at once, about every 50 bytes
// of a photo at quality 98. On x86 a call of the C library's search cost more than the search:
// SSE2, which every x86-64 core has, compares 16 bytes an instruction inline. Elsewhere the C
// library searches, as before.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kernels/cpu.h"

#if defined(XJPEG_KERNELS_X86)
#include <emmintrin.h>
#endif

namespace xjpeg {

inline constexpr uint8_t kEscape = 0xFF;  // begins a marker, unless a stuffed 0 follows

// The bytes past `limit` that next_escape() may read, though it never finds one there.
#if defined(XJPEG_KERNELS_X86)
inline constexpr int kEscapeSearchOverread = 7;
#else
inline constexpr int kEscapeSearchOverread = 0;
#endif

namespace portable {

// The first 0xFF in [from, limit), or `limit`.
XJPEG_INLINE const uint8_t* next_escape(const uint8_t* from, const uint8_t* limit) {
  while (from < limit && *from != kEscape) ++from;
  return from;
}

}  // namespace portable

// The first 0xFF in [from, limit), or `limit`, reading nothing past `limit`.
inline const uint8_t* next_escape_within(const uint8_t* from, const uint8_t* limit) {
  const void* const escape = std::memchr(from, kEscape, static_cast<size_t>(limit - from));
  return escape ? static_cast<const uint8_t*>(escape) : limit;
}

// portable::next_escape(). It may read up to kEscapeSearchOverread bytes past `limit`, which must
// be readable.
XJPEG_INLINE const uint8_t* next_escape(const uint8_t* from, const uint8_t* limit) {
#if defined(XJPEG_KERNELS_X86)
  // 64 bytes a step, with one branch: the first step finds most escapes, whose distance a branch
  // at every vector could not predict.
  constexpr ptrdiff_t kVector = 16, kStep = 4 * kVector;
  const uint8_t* const readable_end = limit + kEscapeSearchOverread;
  const __m128i escapes = _mm_set1_epi8(static_cast<char>(kEscape));
  const auto escapes_at = [&](const uint8_t* at) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return static_cast<uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, escapes)));
  };
  const auto clamped = [&](const uint8_t* escape) { return escape < limit ? escape : limit; };
  for (; from + kStep <= readable_end; from += kStep) {
    const uint64_t found = escapes_at(from) | escapes_at(from + kVector) << kVector |
                           escapes_at(from + 2 * kVector) << 2 * kVector |
                           escapes_at(from + 3 * kVector) << 3 * kVector;
    if (found != 0) return clamped(from + std::countr_zero(found));
  }
  // Then single vectors, and one 8-byte word for the rest, which is shorter than one.
  for (; from + kVector <= readable_end; from += kVector) {
    const uint64_t found = escapes_at(from);
    if (found != 0) return clamped(from + std::countr_zero(found));
  }
  if (from >= limit) return limit;
  uint64_t word;
  std::memcpy(&word, from, sizeof word);
  const __m128i bytes = _mm_cvtsi64_si128(static_cast<long long>(word));
  const auto found =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, escapes))) & 0xFF;
  return found != 0 ? clamped(from + std::countr_zero(found)) : limit;
#else
  return next_escape_within(from, limit);
#endif
}

}  // namespace xjpeg
