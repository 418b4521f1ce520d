// Bicubic resizing of RGB565 and RGB888 images: first across, then down.

#include "imageutil/bicubic.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "kernels/cpu.h"
#include "pixel/color.h"
#include "pixel/runs.h"
#include "xjpeg/imageutil.h"

namespace xjpeg {
namespace {

// Resizes by running a cubic through four neighbouring samples on each axis, with positions in
// units of 1/65536. The output is cut into vertical strips of at most kStripWidth pixels, so that
// resized rows fit buffers of fixed size. Within a strip, CubicTaps picks the four source rows for
// an output row, ResizedStrip hands them over already resized across, and interpolate_rows
// combines them into the destination.
constexpr int kFractionBits = 16;
constexpr int kTaps = 4;
constexpr int32_t kStripWidth = 512;

// p1 + a t^3 + b t^2 + c t, rounded down after every multiplication.
XJPEG_INLINE uint8_t cubic(int32_t p0, int32_t p1, int32_t p2, int32_t p3, int32_t t) {
  const auto times_t = [t](int32_t value) { return t * value >> kFractionBits; };
  // The three coefficients sum to p2 - p1, so the curve nears p2 as t nears 1. For samples 0, 100,
  // 200, 200 they are 100, -200 and 200, and t = 32768 gives 100 + 12 - 50 + 100 = 162.
  const int32_t a = (p3 - p2) + (p1 - p0);
  const int32_t b = (p0 - p1) - a;
  const int32_t c = p2 - p0;
  // The curve can overshoot its samples, hence the clamp: 0, 255, 255, 0 comes to 318 halfway.
  return clamp_sample(p1 + times_t(times_t(times_t(a))) + times_t(times_t(b)) + times_t(c));
}

template <class Pixel>
XJPEG_INLINE void interpolate(const uint8_t* q0, const uint8_t* q1, const uint8_t* q2,
                              const uint8_t* q3, int32_t t, uint8_t* out) {
  const Rgba a = Pixel::load(q0), b = Pixel::load(q1), c = Pixel::load(q2), d = Pixel::load(q3);
  Pixel::store(out, {cubic(a.r, b.r, c.r, d.r, t), cubic(a.g, b.g, c.g, d.g, t),
                     cubic(a.b, b.b, c.b, d.b, t)});
}

template <class Pixel>
XJPEG_INLINE void interpolate_rows(std::array<const uint8_t*, kTaps> rows, int32_t t, size_t width,
                                   uint8_t* __restrict out) {
  for (size_t at = 0; at < width * Pixel::kBytes; at += Pixel::kBytes) {
    interpolate<Pixel>(rows[0] + at, rows[1] + at, rows[2] + at, rows[3] + at, t, out + at);
  }
}

// The four source samples around each output sample along one axis; the edges repeat.
class CubicTaps {
 public:
  CubicTaps(int32_t source, int32_t output)
      : last_(source - 1), step_((int64_t{source} << kFractionBits) / output) {}

  int32_t sample(int32_t index, int tap) const {
    // Tap 1 is the sample at or before the position, and tap 0 the one before that. Going from 100
    // samples to 200, index 3 lies at 1.5 and takes samples 0 to 3; at index 0, tap 0 would be -1
    // and becomes 0.
    return static_cast<int32_t>(
        std::clamp<int64_t>((index * step_ >> kFractionBits) + tap - 1, 0, last_));
  }
  int32_t fraction(int32_t index) const { return index * step_ & ((1 << kFractionBits) - 1); }

 private:
  int32_t last_;
  // Source samples per output sample in units of 1/65536, rounded down. It needs 64 bits because a
  // source of 32768 samples already overflows 32 when shifted.
  int64_t step_;
};

// A strip of the source, resized across. It keeps the latest rows, which the next output rows
// mostly need again; four consecutive rows never share a slot.
template <class Pixel>
class ResizedStrip {
 public:
  // The stride comes from the width alone, so source rows must follow each other without padding.
  // Column positions are the same for each row and are worked out once, here; `width` may not
  // exceed kStripWidth.
  ResizedStrip(const uint8_t* source, int32_t source_width, const CubicTaps& columns, int32_t x,
               int32_t width)
      : source_(source), stride_(size_t{Pixel::kBytes} * source_width), width_(width) {
    for (int32_t n = 0; n < width; ++n) {
      for (int tap = 0; tap < kTaps; ++tap) columns_[n].samples[tap] = columns.sample(x + n, tap);
      columns_[n].fraction = columns.fraction(x + n);
    }
  }

  // The returned pointer holds its row until another one with the same remainder takes the slot,
  // as row 8 does to row 4.
  const uint8_t* row(int32_t y) {
    Slot& slot = slots_[y % kTaps];
    if (slot.y != y) resize_row(source_ + y * stride_, slot.pixels.data());
    slot.y = y;
    return slot.pixels.data();
  }

 private:
  struct Column {
    std::array<int32_t, kTaps> samples;
    int32_t fraction;
  };
  struct Slot {
    // Rows are numbered from 0, so -1 makes the first request a miss, and the pixels are written
    // before they are read.
    int32_t y = -1;
    std::array<uint8_t, kStripWidth * Pixel::kBytes> pixels;
  };

  void resize_row(const uint8_t* in, uint8_t* __restrict out) const {
    for (int32_t n = 0; n < width_; ++n) {
      const Column& column = columns_[n];
      const auto at = [&](int tap) { return in + size_t{Pixel::kBytes} * column.samples[tap]; };
      interpolate<Pixel>(at(0), at(1), at(2), at(3), column.fraction, out + n * Pixel::kBytes);
    }
  }

  const uint8_t* source_;
  size_t stride_;
  int32_t width_;
  std::array<Column, kStripWidth> columns_;
  std::array<Slot, kTaps> slots_;
};

template <class Pixel>
void resize(const uint8_t* src, Size from, uint8_t* const* dst_rows, Rect to) {
  const CubicTaps columns(from.width, to.width);
  const CubicTaps rows(from.height, to.height);
  for_each_run(to.width, kStripWidth, [&](int32_t x, int32_t width) {
    // The column positions and the kept rows belong to one range of x, so each strip starts
    // afresh.
    ResizedStrip<Pixel> strip(src, from.width, columns, x, width);
    for (int32_t y = 0; y < to.height; ++y) {
      std::array<const uint8_t*, kTaps> in;
      // When 100 rows become 200, output rows 2 and 3 both need source rows 0 to 3, and the second
      // finds all four ready.
      for (int tap = 0; tap < kTaps; ++tap) in[tap] = strip.row(rows.sample(y, tap));
      // The area's corner shifts only the output; the taps count from 0 within the area.
      uint8_t* out = dst_rows[int64_t{to.y} + y] + (int64_t{to.x} + x) * Pixel::kBytes;
      vectorized<interpolate_rows<Pixel>>(in, rows.fraction(y), width, out);
    }
  });
}

}  // namespace
}  // namespace xjpeg

using namespace xjpeg;

int32_t _cubic(int32_t p0, int32_t p1, int32_t p2, int32_t p3, int32_t t) {
  return cubic(p0, p1, p2, p3, t);
}

void _interpolate_rgb565(const uint8_t* q0, const uint8_t* q1, const uint8_t* q2, const uint8_t* q3,
                         int32_t t, uint8_t* out) {
  interpolate<RgbPixel<XJPEG_RGB565>>(q0, q1, q2, q3, t, out);
}

void _interpolate_rgb888(const uint8_t* q0, const uint8_t* q1, const uint8_t* q2, const uint8_t* q3,
                         int32_t t, uint8_t* out) {
  interpolate<RgbPixel<XJPEG_RGB888>>(q0, q1, q2, q3, t, out);
}

void zem_resize_bicubic(const uint8_t* src, uint8_t* const* dst_rows, int32_t src_width,
                        int32_t src_height, int32_t dst_width, int32_t dst_height, int32_t dst_x,
                        int32_t dst_y, PixelFormat format) {
  const Size from{src_width, src_height};
  const Rect to{dst_x, dst_y, dst_width, dst_height};
  // Returns with nothing written. The sizes have to be checked before resize, which divides by the
  // output width and height.
  if (!src || !dst_rows || from.empty() || to.size().empty()) return;
  // A format other than these two matches neither test and leaves the destination as it is.
  if (format == XJPEG_RGB565) resize<RgbPixel<XJPEG_RGB565>>(src, from, dst_rows, to);
  if (format == XJPEG_RGB888) resize<RgbPixel<XJPEG_RGB888>>(src, from, dst_rows, to);
}
