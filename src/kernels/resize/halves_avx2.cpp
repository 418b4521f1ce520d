// The pixel means and the quarter halves on AVX2. A step reads 64 bytes of each row, lines up the
// bytes that belong together, adds neighbours with one multiply-add against ones, and packs the
// 32 bytes of its results.
#include "kernels/cpu.h"
#include "kernels/resize/pixel_means.h"
#include "kernels/resize/quarter_halves.h"

#ifdef XJPEG_KERNELS_X86
#include <immintrin.h>

#include <array>

XJPEG_BEGIN_TARGET("avx2")

namespace xjpeg::avx2 {
namespace {

constexpr size_t kStepBytes = sizeof(__m256i);  // written by a step, and read twice over
constexpr size_t kHalfBytes = kStepBytes / 2;   // shuffles stay inside these halves
constexpr size_t kPixelBytes = 4;

// The byte order within each half that puts the same byte of samples 2n and 2n + 1 side by side.
template <size_t kSampleBytes>
constexpr std::array<int8_t, kStepBytes> pair_order() {
  constexpr size_t kPairBytes = 2 * kSampleBytes;
  std::array<int8_t, kStepBytes> order{};
  for (size_t at = 0; at < kStepBytes; ++at) {
    const size_t in_half = at % kHalfBytes, in_pair = in_half % kPairBytes;
    const size_t side = in_pair % 2, byte = in_pair / 2;
    order[at] = static_cast<int8_t>(in_half - in_pair + side * kSampleBytes + byte);
  }
  return order;
}

template <size_t kSampleBytes>
inline __m256i in_pair_order(__m256i bytes) {
  if constexpr (kSampleBytes == 1) {
    return bytes;
  } else {
    alignas(kStepBytes) static constexpr std::array<int8_t, kStepBytes> kOrder =
        pair_order<kSampleBytes>();
    return _mm256_shuffle_epi8(bytes, _mm256_load_si256(reinterpret_cast<const __m256i*>(&kOrder)));
  }
}

// The 16-bit sums of neighbouring bytes, each at most 2 x 255.
inline __m256i neighbour_sums(__m256i bytes) {
  return _mm256_maddubs_epi16(bytes, _mm256_set1_epi8(1));
}

inline __m256i load(const uint8_t* from) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
}

inline void store(uint8_t* to, __m256i bytes) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), bytes);
}

// The rule of four-byte pixels: the sum of the four bytes, divided by 4, and an opaque alpha.
struct Means {
  static constexpr size_t kSampleBytes = kPixelBytes;
  __m256i opaque;

  __m256i results(__m256i upper, __m256i lower) const {
    const __m256i sums = _mm256_add_epi16(neighbour_sums(in_pair_order<kSampleBytes>(upper)),
                                          neighbour_sums(in_pair_order<kSampleBytes>(lower)));
    return _mm256_srli_epi16(sums, 2);
  }
  __m256i finished(__m256i bytes) const { return _mm256_or_si256(bytes, opaque); }
};

// The rule of planes: the sum of the four bytes shifted right by 2 each. Two quarters fit a byte.
template <size_t kBytes>
struct Quarters {
  static constexpr size_t kSampleBytes = kBytes;

  static __m256i quarters(__m256i bytes) {
    return _mm256_and_si256(_mm256_srli_epi16(bytes, 2), _mm256_set1_epi8(0x3F));
  }
  __m256i results(__m256i upper, __m256i lower) const {
    return neighbour_sums(
        in_pair_order<kSampleBytes>(_mm256_add_epi8(quarters(upper), quarters(lower))));
  }
  __m256i finished(__m256i bytes) const { return bytes; }
};

// The 32 output bytes from 64 bytes of each row. Packing joins the halves of its two inputs in the
// order 0, 2, 1, 3, which the permutation undoes.
template <class Rule>
inline __m256i step(const Rule& rule, const uint8_t* upper, const uint8_t* lower) {
  const __m256i left = rule.results(load(upper), load(lower));
  const __m256i right = rule.results(load(upper + kStepBytes), load(lower + kStepBytes));
  constexpr int kInOrder = _MM_SHUFFLE(3, 1, 2, 0);
  return rule.finished(_mm256_permute4x64_epi64(_mm256_packus_epi16(left, right), kInOrder));
}

// How far ahead of a step each row is asked for: 16 cache lines, as a step reads one of each row.
// Left to the processor's own prefetching, halving a picture of 12 megapixels waited for memory,
// and asking took a tenth off its time. Near its end a row asks for the start of the next, which
// the next pair of rows begins with.
constexpr size_t kReadAhead = 1024;

inline void ask_for(const uint8_t* bytes) {
  _mm_prefetch(reinterpret_cast<const char*>(bytes + kReadAhead), _MM_HINT_T0);
}

// Writes `bytes` of output, at least a step's. The last step ends with the row and takes again some
// outputs of the one before. It comes after the loop, so that the rows are read in order: taken
// first, it made near halvings, which take each row in several runs, half as slow again.
template <class Rule>
void halve_row(const Rule& rule, const uint8_t* upper, const uint8_t* lower, uint8_t* out,
               size_t bytes) {
  const size_t last = bytes - kStepBytes;
  const auto step_at = [&](size_t at) { return step(rule, upper + 2 * at, lower + 2 * at); };
  for (size_t at = 0; at < last; at += kStepBytes) {
    ask_for(upper + 2 * at);
    ask_for(lower + 2 * at);
    store(out + at, step_at(at));
  }
  store(out + last, step_at(last));
}

template <size_t kSampleBytes>
void halve_quarters_of(const uint8_t* upper, const uint8_t* lower, uint8_t* out, size_t count) {
  const size_t bytes = kSampleBytes * count;
  if (bytes < kStepBytes) return portable::halve_quarters(upper, lower, out, count, kSampleBytes);
  halve_row(Quarters<kSampleBytes>{}, upper, lower, out, bytes);
}

}  // namespace

void halve_pixel_words(const uint8_t* upper, const uint8_t* lower, uint8_t* out, uint32_t count,
                       int alpha) {
  const size_t bytes = kPixelBytes * size_t{count};
  if (bytes < kStepBytes) return portable::halve_pixel_words(upper, lower, out, count, alpha);
  halve_row(Means{_mm256_set1_epi32(static_cast<int>(0xFFu << 8 * alpha))}, upper, lower, out,
            bytes);
}

void halve_quarters(const uint8_t* upper, const uint8_t* lower, uint8_t* out, size_t count,
                    size_t sample_bytes) {
  switch (sample_bytes) {
    case 1:
      return halve_quarters_of<1>(upper, lower, out, count);
    case 2:
      return halve_quarters_of<2>(upper, lower, out, count);
    default:
      return halve_quarters_of<4>(upper, lower, out, count);
  }
}

}  // namespace xjpeg::avx2

XJPEG_END_TARGET

#endif
