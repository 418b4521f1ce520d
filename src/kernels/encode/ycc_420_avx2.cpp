// The converters with averaged chroma on AVX2, 16 pixels of each row at a time, each sample worked
// out in a 32-bit lane of its own pixel.
#include "kernels/cpu.h"
#include "kernels/encode/ycc_420.h"

#ifdef XJPEG_KERNELS_X86
#include <immintrin.h>

#include <cstddef>

XJPEG_BEGIN_TARGET("avx2")

namespace xjpeg {
namespace {

constexpr uint32_t kStep = 16;         // pixels of a row, which give 8 chroma samples
constexpr size_t kRegisterBytes = 32;  // 8 pixels
constexpr int kFractionBits = 16;      // of the weights
constexpr int kWordBits = 16;
constexpr int kChannelBits = 8;

// A multiply-add of 16-bit pairs takes weights from -2^15 to 2^15 - 1. Green's weight in luma is
// above, so it is taken as itself less 2^16, and 2^16 times green added apart. A chroma's own
// channel weighs 2^15, so chroma is its bias less a sum in which that channel weighs -2^15.
static_assert(jfif::kGreenToLuma >= 1 << 15 && jfif::kGreenToLuma < 1 << kWordBits);
constexpr int kGreenToLumaLess = jfif::kGreenToLuma - (1 << kWordBits);
static_assert(jfif::kBlueToBlue == 1 << 15 && jfif::kRedToRed == 1 << 15);
constexpr int kLessHalf = -(1 << 15);

// A pair of 16-bit weights for the two channels of a pixel's 32-bit lane after masking.
constexpr int pair(int low, int high) {
  return static_cast<int>(static_cast<uint32_t>(high) << kWordBits | static_cast<uint16_t>(low));
}

struct Samples {
  __m256i luma, blue, red;  // 32-bit lanes; the chroma not yet averaged
};

// kRed is the byte of red in a pixel, 0 or 2; blue is in the other, and green and alpha in the
// odd bytes, with alpha weighing nothing.
template <int kRed>
XJPEG_INLINE Samples convert(const uint8_t* pixels) {
  const auto red_blue_weights = [](int red, int blue) {
    return _mm256_set1_epi32(kRed == 0 ? pair(red, blue) : pair(blue, red));
  };
  const __m256i bytes = _mm256_set1_epi32(0x00FF00FF);
  const __m256i quads = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels));
  const __m256i red_blue = _mm256_and_si256(quads, bytes);
  const __m256i green_alpha = _mm256_and_si256(_mm256_srli_epi32(quads, kChannelBits), bytes);
  const auto products = [&](int red, int green, int blue) {
    return _mm256_add_epi32(_mm256_madd_epi16(red_blue, red_blue_weights(red, blue)),
                            _mm256_madd_epi16(green_alpha, _mm256_set1_epi32(pair(green, 0))));
  };
  const __m256i chroma_bias = _mm256_set1_epi32(jfif::kChromaBias);
  const auto chroma = [&](int red, int green, int blue) {
    return _mm256_srli_epi32(_mm256_sub_epi32(chroma_bias, products(red, green, blue)),
                             kFractionBits);
  };
  const __m256i green_high =
      _mm256_add_epi32(_mm256_slli_epi32(green_alpha, kWordBits), _mm256_set1_epi32(jfif::kHalf));
  return {
      _mm256_srli_epi32(
          _mm256_add_epi32(products(jfif::kRedToLuma, kGreenToLumaLess, jfif::kBlueToLuma),
                           green_high),
          kFractionBits),
      chroma(jfif::kRedToBlue, jfif::kGreenToBlue, kLessHalf),
      chroma(kLessHalf, jfif::kGreenToRed, jfif::kBlueToRed),
  };
}

// 16 samples of 32 bits, in two registers, as bytes in order.
XJPEG_INLINE __m128i narrow(__m256i first, __m256i second) {
  const __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi32(first, second), 0xD8);
  return _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
}

template <int kRed, int kBlue>
void rgb_to_ycc_420(uint32_t width, const uint8_t* const* pixels, uint8_t* const* luma_rows,
                    uint8_t* cb, uint8_t* cr, RgbToYcc420* finish) {
  static_assert(kRed + kBlue == 2);
  // 1 for the even outputs and 2 for the odd ones, as average_2x2 adds them; a horizontal add
  // leaves outputs 0, 1, 4, 5 in the first lane and 2, 3, 6, 7 in the second, still alternating.
  const __m256i bias = _mm256_set_epi32(2, 1, 2, 1, 2, 1, 2, 1);
  // The pairs of 32-bit chroma from the horizontal adds back in order, blue then red.
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  uint32_t x = 0;
  for (; x + kStep <= width; x += kStep) {
    Samples left[2], right[2];
    for (int row = 0; row < 2; ++row) {
      const uint8_t* from = pixels[row] + size_t{4} * x;
      left[row] = convert<kRed>(from);
      right[row] = convert<kRed>(from + kRegisterBytes);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(luma_rows[row] + x),
                       narrow(left[row].luma, right[row].luma));
    }
    // The rows are added first, so that one horizontal add sums each square.
    const auto mean = [&](__m256i Samples::*channel) {
      const __m256i sums =
          _mm256_hadd_epi32(_mm256_add_epi32(left[0].*channel, left[1].*channel),
                            _mm256_add_epi32(right[0].*channel, right[1].*channel));
      return _mm256_srli_epi32(_mm256_add_epi32(sums, bias), 2);
    };
    const __m256i words = _mm256_permutevar8x32_epi32(
        _mm256_packus_epi32(mean(&Samples::blue), mean(&Samples::red)), order);
    const __m128i bytes =
        _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(cb + x / 2), bytes);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(cr + x / 2), _mm_unpackhi_epi64(bytes, bytes));
  }
  // Whole steps keep the biases in step.
  const uint8_t* rest[] = {pixels[0] + size_t{4} * x, pixels[1] + size_t{4} * x};
  uint8_t* luma_rest[] = {luma_rows[0] + x, luma_rows[1] + x};
  if (x < width) finish(width - x, rest, luma_rest, cb + x / 2, cr + x / 2);
}

}  // namespace

void avx2::rgbx_to_ycc_420(uint32_t width, const uint8_t* const* pixels, uint8_t* const* luma,
                           uint8_t* cb, uint8_t* cr) {
  rgb_to_ycc_420<0, 2>(width, pixels, luma, cb, cr, portable::rgbx_to_ycc_420);
}

void avx2::bgrx_to_ycc_420(uint32_t width, const uint8_t* const* pixels, uint8_t* const* luma,
                           uint8_t* cb, uint8_t* cr) {
  rgb_to_ycc_420<2, 0>(width, pixels, luma, cb, cr, portable::bgrx_to_ycc_420);
}

}  // namespace xjpeg

XJPEG_END_TARGET
#endif
