// YCbCr rows into RGB pixels on AVX2: a row a call at 4:4:4 and 4:2:2, and at 4:2:0 two rows that
// share their chroma, whose offsets are worked out once for both. Each offset is the one that
// chroma_offsets() gives, so every byte equals the portable loop's, and libjpeg-turbo's.
#include "kernels/decode/pixel_rows.h"

#ifdef XJPEG_KERNELS_X86

#include <immintrin.h>

XJPEG_BEGIN_TARGET("avx2")

// After the target, so that the walk of the steps is compiled for it.
#include "kernels/decode/ycc_steps.h"

namespace xjpeg {
namespace {

// Pixels of each row in a step: a vector of bytes.
constexpr int kStep = 32;

using ycc_steps::kCbToBlueFraction;
using ycc_steps::kCrToRedFraction;
using ycc_steps::kGreenBits;

XJPEG_INLINE __m256i zero() { return _mm256_setzero_si256(); }

// The stores interleave channels within each 128-bit half of a vector, so a step first moves the
// groups of four samples to where those halves want them: with this order of 32-bit words the
// pixels of each stored vector come out in order. Chroma takes the same order, as 16-bit samples
// at 4:2:0 and 4:2:2 (a word is then the chroma of four pixels) and as bytes at 4:4:4.
template <PixelFormat Format>
XJPEG_INLINE __m256i store_order() {
  if constexpr (RgbPixel<Format>::kBytes == 4) return _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
  return _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
}

template <PixelFormat Format>
XJPEG_INLINE __m256i load_in_order(const uint8_t* samples) {
  return _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples)),
                                     store_order<Format>());
}

// Thirty-two pixels from bytes of red, green and blue in store_order().
template <PixelFormat Format>
XJPEG_INLINE void store(uint8_t* to, __m256i r, __m256i g, __m256i b) {
  using Pixel = RgbPixel<Format>;
  auto* const out = reinterpret_cast<__m256i*>(to);
  const auto bytes = [](int value) { return _mm256_set1_epi8(static_cast<char>(value)); };
  if constexpr (Pixel::kBytes == 2) {
    // Red's top five bits and green's top three make the high byte; green's next three and blue's
    // top five the low one. The 16-bit shifts carry bits across bytes that the masks drop.
    const __m256i high = _mm256_or_si256(_mm256_and_si256(r, bytes(0xF8)),
                                         _mm256_and_si256(_mm256_srli_epi16(g, 5), bytes(0x07)));
    const __m256i low = _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(g, 3), bytes(0xE0)),
                                        _mm256_and_si256(_mm256_srli_epi16(b, 3), bytes(0x1F)));
    _mm256_storeu_si256(out, _mm256_unpacklo_epi8(low, high));
    _mm256_storeu_si256(out + 1, _mm256_unpackhi_epi8(low, high));
  } else {
    __m256i channel[4];
    channel[Pixel::kRed] = r;
    channel[Pixel::kGreen] = g;
    channel[Pixel::kBlue] = b;
    channel[Pixel::kAlpha] = bytes(kOpaque);
    const __m256i low01 = _mm256_unpacklo_epi8(channel[0], channel[1]);
    const __m256i high01 = _mm256_unpackhi_epi8(channel[0], channel[1]);
    const __m256i low23 = _mm256_unpacklo_epi8(channel[2], channel[3]);
    const __m256i high23 = _mm256_unpackhi_epi8(channel[2], channel[3]);
    _mm256_storeu_si256(out, _mm256_unpacklo_epi16(low01, low23));
    _mm256_storeu_si256(out + 1, _mm256_unpackhi_epi16(low01, low23));
    _mm256_storeu_si256(out + 2, _mm256_unpacklo_epi16(high01, high23));
    _mm256_storeu_si256(out + 3, _mm256_unpackhi_epi16(high01, high23));
  }
}

// What sixteen chroma pairs add to the luma of their pixels, in 16 bits.
struct Offsets {
  __m256i red, green, blue;
};

XJPEG_INLINE __m256i green_of(__m256i cb, __m256i cr) {
  const __m256i factors = _mm256_set1_epi32(static_cast<int>(
      static_cast<uint16_t>(kCbToGreen) | static_cast<uint32_t>(kCrToGreen) << 16));
  const __m256i half = _mm256_set1_epi32(1 << (kGreenBits - 1));
  const auto weigh_pairs = [&](__m256i pairs) {
    return _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(pairs, factors), half), kGreenBits);
  };
  // Unpacking and packing stay within the same halves, so the samples keep their places.
  return _mm256_packs_epi32(weigh_pairs(_mm256_unpacklo_epi16(cb, cr)),
                            weigh_pairs(_mm256_unpackhi_epi16(cb, cr)));
}

// From 16-bit samples of chroma.
XJPEG_INLINE Offsets weigh(__m256i cb_samples, __m256i cr_samples) {
  const __m256i neutral = _mm256_set1_epi16(kNeutralChroma);
  const __m256i cb = _mm256_sub_epi16(cb_samples, neutral);
  const __m256i cr = _mm256_sub_epi16(cr_samples, neutral);
  return {_mm256_add_epi16(cr, _mm256_mulhrs_epi16(cr, _mm256_set1_epi16(kCrToRedFraction))),
          green_of(cb, cr),
          _mm256_add_epi16(cb, _mm256_mulhrs_epi16(cb, _mm256_set1_epi16(kCbToBlueFraction)))};
}

// A step of 32 pixels with a chroma pair each. Luma is widened to 16 bits, where the offsets are
// added, and the sums are clamped as they are packed back into bytes.
struct FullChroma {
  static constexpr int kShift = 0;
  static constexpr int kPixels = kStep;

  Offsets low, high;  // of the bytes that unpacking the low and the high ends of each half takes

  template <PixelFormat Format>
  XJPEG_INLINE static FullChroma at(const uint8_t* cb, const uint8_t* cr) {
    const __m256i blue = load_in_order<Format>(cb), red = load_in_order<Format>(cr);
    return {weigh(_mm256_unpacklo_epi8(blue, zero()), _mm256_unpacklo_epi8(red, zero())),
            weigh(_mm256_unpackhi_epi8(blue, zero()), _mm256_unpackhi_epi8(red, zero()))};
  }

  // Rows `y[i]` into `out[i]`.
  template <PixelFormat Format, int Rows>
  XJPEG_INLINE void write(const uint8_t* const* y, uint8_t* const* out) const {
    for (int i = 0; i < Rows; ++i) {
      const __m256i luma = load_in_order<Format>(y[i]);
      const __m256i luma_low = _mm256_unpacklo_epi8(luma, zero());
      const __m256i luma_high = _mm256_unpackhi_epi8(luma, zero());
      const auto add = [&](__m256i to_low, __m256i to_high) {
        return _mm256_packus_epi16(_mm256_add_epi16(luma_low, to_low),
                                   _mm256_add_epi16(luma_high, to_high));
      };
      store<Format>(out[i], add(low.red, high.red), add(low.green, high.green),
                    add(low.blue, high.blue));
    }
  }
};

// An offset as what it adds and what it takes away, one of them 0: y + offset, clamped, is y plus
// the gain less the loss, clamped at each step. Each part fits a byte, so a vector holds 32, and a
// pixel's channel costs two instructions.
struct Split {
  __m256i gain, loss;

  XJPEG_INLINE __m256i apply(__m256i y) const {
    return _mm256_subs_epu8(_mm256_adds_epu8(y, gain), loss);
  }
};

// Sixteen offsets, each for two pixels. Packing clamps them to 0..255; unpacking a vector with
// itself doubles each byte.
XJPEG_INLINE Split split(__m256i offsets) {
  const __m256i both = _mm256_packus_epi16(offsets, _mm256_sub_epi16(zero(), offsets));
  return {_mm256_unpacklo_epi8(both, both), _mm256_unpackhi_epi8(both, both)};
}

// A step of 32 pixels, in which each two share a chroma pair. At 4:2:0 the two rows of a pair
// share the step too, so that its offsets cost a pixel a quarter of what they do at 4:4:4.
struct HalfChroma {
  static constexpr int kShift = 1;
  static constexpr int kPixels = kStep;

  Split red, green, blue;

  template <PixelFormat Format>
  XJPEG_INLINE static HalfChroma at(const uint8_t* cb, const uint8_t* cr) {
    const auto widened = [](const uint8_t* samples) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples));
      return _mm256_permutevar8x32_epi32(_mm256_cvtepu8_epi16(bytes), store_order<Format>());
    };
    const Offsets offsets = weigh(widened(cb), widened(cr));
    return {split(offsets.red), split(offsets.green), split(offsets.blue)};
  }

  template <PixelFormat Format, int Rows>
  XJPEG_INLINE void write(const uint8_t* const* y, uint8_t* const* out) const {
    for (int i = 0; i < Rows; ++i) {
      const __m256i luma = load_in_order<Format>(y[i]);
      store<Format>(out[i], red.apply(luma), green.apply(luma), blue.apply(luma));
    }
  }
};

template <int Rows>
void convert_any(PixelFormat format, const YccRow& row, const uint8_t* const* luma,
                 uint8_t* const* out) {
  with_rgb_format(format, [&](auto known) {
    constexpr PixelFormat kFormat = known();
    if (row.chroma_shift) {
      return ycc_steps::convert<kFormat, HalfChroma, Rows>(row, luma, out);
    }
    ycc_steps::convert<kFormat, FullChroma, Rows>(row, luma, out);
  });
}

}  // namespace

void avx2::ycc_to_pixels(PixelFormat format, const YccRow& row, uint8_t* pixels) {
  convert_any<1>(format, row, &row.y, &pixels);
}

void avx2::ycc_to_pixel_pair(PixelFormat format, const YccRow& row, const uint8_t* y_next,
                             uint8_t* pixels, uint8_t* pixels_next) {
  const uint8_t* const luma[] = {row.y, y_next};
  uint8_t* const out[] = {pixels, pixels_next};
  convert_any<2>(format, row, luma, out);
}

}  // namespace xjpeg

XJPEG_END_TARGET

#endif
