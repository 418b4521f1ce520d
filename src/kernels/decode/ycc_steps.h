// What the vector colour kernels share: the factors as their multiplies take them, and the walk of
// a row, or of rows that share their chroma, through the kernel's steps. A kernel of a target of
// its own includes this after naming the target, so that the walk is compiled for it.
#pragma once

#include <cstdint>
#include <cstring>

#include "kernels/decode/pixel_rows.h"
#include "pixel/color.h"

namespace xjpeg::ycc_steps {

// The factors of red and blue are 1 plus a fraction. A rounding high (or doubling) multiply by
// twice that fraction gives (2 f x + 2^15) >> 16 = (f x + 2^13) >> 14, the rounded 14-bit product,
// and x times 2^14 divides exactly, so x plus that is the rounded product of the whole factor. For
// x from -128 to 127 the doubled products stay far below the 2^31 where a doubling multiply
// saturates.
inline constexpr int kWholeRedBlue = 1 << 14;
static_assert(kCrToRed / kWholeRedBlue == 1 && kCbToBlue / kWholeRedBlue == 1);
inline constexpr int16_t kCrToRedFraction = 2 * (kCrToRed - kWholeRedBlue);
inline constexpr int16_t kCbToBlueFraction = 2 * (kCbToBlue - kWholeRedBlue);
// Green's two products are summed before the one rounding, in 32 bits.
inline constexpr int kGreenBits = 15;

// `Rows` rows of luma, `luma[i] + row.first` on, that share the chroma of `row`, into `out[i]`.
// A Step converts Step::kPixels pixels of each row, whose chroma samples Step::at<Format>(cb, cr)
// takes, and two pixels share a chroma sample where Step::kShift is 1. Samples may be read
// up to a step past the row (kSampleRowSlack allows it); pixels are written only within it, the
// last few through a buffer.
template <PixelFormat Format, class Step, int Rows>
void convert(const YccRow& row, const uint8_t* const* luma_rows, uint8_t* const* out_rows) {
  static_assert(Step::kPixels <= kSampleRowSlack);
  constexpr int kBytes = RgbPixel<Format>::kBytes;
  // In locals, which the stores of pixels cannot change.
  const uint8_t* luma[Rows];
  uint8_t* out[Rows];
  for (int i = 0; i < Rows; ++i) luma[i] = luma_rows[i], out[i] = out_rows[i];
  const uint8_t* const cb = row.cb;
  const uint8_t* const cr = row.cr;
  const int first = row.first;
  const int width = row.width;
  int done = 0;
  if (Step::kShift && first % 2) {
    // The first pixel shares its chroma with one to its left.
    YccRow lead = row;
    lead.width = 1;
    for (int i = 0; i < Rows; ++i) {
      lead.y = luma[i];
      portable::ycc_to_pixels(Format, lead, out[i]);
    }
    done = 1;
  }
  // The step whose pixels start `done` pixels into the rows, into `to[i]`.
  const auto write_step = [&](uint8_t* const* to) {
    const int x = first + done;
    const uint8_t* y[Rows];
    for (int i = 0; i < Rows; ++i) y[i] = luma[i] + x;
    const auto step = Step::template at<Format>(cb + (x >> Step::kShift), cr + (x >> Step::kShift));
    step.template write<Format, Rows>(y, to);
  };
  for (; done + Step::kPixels <= width; done += Step::kPixels) {
    uint8_t* to[Rows];
    for (int i = 0; i < Rows; ++i) to[i] = out[i] + kBytes * done;
    write_step(to);
  }
  if (done == width) return;
  uint8_t last[Rows][kBytes * Step::kPixels];
  uint8_t* to[Rows];
  for (int i = 0; i < Rows; ++i) to[i] = last[i];
  write_step(to);
  for (int i = 0; i < Rows; ++i) {
    std::memcpy(out[i] + kBytes * done, last[i], kBytes * (width - done));
  }
}

}  // namespace xjpeg::ycc_steps
