// The encoder's row loops, each compiled for every vector unit.
#include "kernels/encode/row_loops.h"

#include <cstddef>

#include "kernels/cpu.h"
#include "pixel/color.h"

namespace xjpeg {
namespace {

using In = const uint8_t* __restrict;
using Out = uint8_t* __restrict;

using Colour = TruncatingRgb;

constexpr int kRedToLuma565 = 1245;  // a little too much, but stored files were made with it

// The index counts 16-bit words, not bytes or pixels, and the address need not be even.
XJPEG_INLINE uint16_t word_at(const uint8_t* words, size_t index) {
  return load_unaligned<uint16_t>(words + 2 * index);
}

// Each channel lands in the middle of the 8-bit values that it stands for.
XJPEG_INLINE Colour rgb565_at(const uint8_t* pixels, size_t x) {
  // Red is the top five bits, green the middle six and blue the low five. The word 0xFFFF gives
  // 252, 254, 252 and the word 0 gives 4, 2, 4.
  const uint16_t pixel = word_at(pixels, x);
  return {static_cast<int16_t>((pixel >> 8 & 0xF8) + 4),
          static_cast<int16_t>((pixel >> 3 & 0xFC) + 2),
          static_cast<int16_t>((pixel << 3 & 0xF8) + 4)};
}

XJPEG_INLINE Colour rgb888_at(const uint8_t* pixels, size_t x) {
  return {pixels[3 * x], pixels[3 * x + 1], pixels[3 * x + 2]};
}

XJPEG_INLINE void average_loop(In upper, In lower, Out out, size_t count) {
  // Only the lowest bit of this counter matters, so its wrap after 65535 does no harm. It restarts
  // with each call, so a row done in parts must be split at an even output.
  uint16_t bias = 1;
  for (size_t x = 0; x < count; ++x, ++bias) {
    const uint16_t a = word_at(upper, x), b = word_at(lower, x);
    // Adds 1 at even outputs and 2 at odd ones: four samples that sum to 6 give 7 >> 2 = 1 at
    // output 0 but 8 >> 2 = 2 at output 1. The largest sum, 4 * 255 + 2 = 1022, fits 16 bits.
    const uint16_t sum = (a & 0xFF) + (a >> 8) + (b & 0xFF) + (b >> 8) + 2 - (bias & 1);
    out[x] = sum >> 2;
  }
}

XJPEG_INLINE void pairs_loop(In pairs, Out first, Out second, size_t count) {
  for (size_t x = 0; x < count; ++x) {
    first[x] = pairs[2 * x];
    second[x] = pairs[2 * x + 1];
  }
}

// One group covers two pixels, so y receives 2 * count samples, and u and v count each.
XJPEG_INLINE void yuyv_loop(In groups, Out y, Out u, Out v, size_t count) {
  for (size_t x = 0; x < count; ++x) {
    y[2 * x] = groups[4 * x];
    u[x] = groups[4 * x + 1];
    y[2 * x + 1] = groups[4 * x + 2];
    v[x] = groups[4 * x + 3];
  }
}

template <auto kColourAt, int kRed>
XJPEG_INLINE void luma_loop(In pixels, Out y, size_t count) {
  for (size_t x = 0; x < count; ++x) y[x] = kColourAt(pixels, x).luma(kRed);
}

// The colours are averaged first and converted once, unlike the 4:2:0 converters, which average
// converted chroma.
XJPEG_INLINE void rgb565_chroma_loop(In upper, In lower, Out cb, Out cr, size_t count) {
  for (size_t x = 0; x < count; ++x) {
    const Colour a = rgb565_at(upper, 2 * x), b = rgb565_at(upper, 2 * x + 1);
    const Colour c = rgb565_at(lower, 2 * x), d = rgb565_at(lower, 2 * x + 1);
    // Every sum is a multiple of 4, so nothing is left to round.
    const Colour mean{static_cast<int16_t>((a.r + b.r + c.r + d.r) >> 2),
                      static_cast<int16_t>((a.g + b.g + c.g + d.g) >> 2),
                      static_cast<int16_t>((a.b + b.b + c.b + d.b) >> 2)};
    cb[x] = mean.cb();
    cr[x] = mean.cr();
  }
}

// Vector units can load three words apart but not six bytes apart. The words of the last pixel
// could reach past the row, so that one is read by itself.
XJPEG_INLINE void rgb888_chroma_loop(In pixels, Out cb, Out cr, size_t count) {
  // Without this, count - 1 would wrap to a huge index.
  if (count == 0) return;
  const size_t last = count - 1;
  for (size_t x = 0; x < last; ++x) {
    // Pixel 2x starts at byte 6x, which is word 3x. The second word holds its blue in the low byte
    // and the next pixel's red in the high one, which the mask below drops.
    const uint16_t red_green = word_at(pixels, 3 * x), blue = word_at(pixels, 3 * x + 1);
    const Colour colour{static_cast<int16_t>(red_green & 0xFF),
                        static_cast<int16_t>(red_green >> 8), static_cast<int16_t>(blue & 0xFF)};
    cb[x] = colour.cb();
    cr[x] = colour.cr();
  }
  // Reads three single bytes, so a row may end with this pixel: a count of 3 takes pixels 0, 2 and
  // 4 and needs just 15 bytes.
  cb[last] = rgb888_at(pixels, 2 * last).cb();
  cr[last] = rgb888_at(pixels, 2 * last).cr();
}

}  // namespace

// The NEON form calls this for the outputs left after its steps of 16, so both must round alike.
void portable::average_2x2(const uint8_t* upper, const uint8_t* lower, uint8_t* out,
                           uint32_t count) {
  vectorized<average_loop>(upper, lower, out, count);
}

void average_2x2(const uint8_t* upper, const uint8_t* lower, uint8_t* out, uint32_t count) {
#ifdef XJPEG_KERNELS_NEON
  neon::average_2x2(upper, lower, out, count);
#else
  portable::average_2x2(upper, lower, out, count);
#endif
}

void split_pairs(const uint8_t* pairs, uint8_t* first, uint8_t* second, uint32_t count) {
  vectorized<pairs_loop>(pairs, first, second, count);
}

void split_yuyv(const uint8_t* groups, uint8_t* y, uint8_t* u, uint8_t* v, uint32_t count) {
  vectorized<yuyv_loop>(groups, y, u, v, count);
}

void rgb565_to_luma(const uint8_t* pixels, uint8_t* y, uint32_t count) {
  vectorized<luma_loop<rgb565_at, kRedToLuma565>>(pixels, y, count);
}

void rgb888_to_luma(const uint8_t* pixels, uint8_t* y, uint32_t count) {
  vectorized<luma_loop<rgb888_at, Colour::kRedToLuma>>(pixels, y, count);
}

// Each row must hold 2 * count pixels, which is 4 * count bytes.
void rgb565_to_chroma(const uint8_t* upper, const uint8_t* lower, uint8_t* cb, uint8_t* cr,
                      uint32_t count) {
  vectorized<rgb565_chroma_loop>(upper, lower, cb, cr, count);
}

void rgb888_to_chroma(const uint8_t* pixels, uint8_t* cb, uint8_t* cr, uint32_t count) {
  vectorized<rgb888_chroma_loop>(pixels, cb, cr, count);
}

}  // namespace xjpeg
