// The packed 4:2:2 downscaler.
#include "encoder/input/downscale_yuyv.h"

#include "encoder/log.h"
#include "pixel/format.h"
#include "pixel/sample_positions.h"
#include "platform/memory.h"

namespace xjpeg::enc {
namespace {

// Shrinks a packed 4:2:2 picture to I420 by averaging four source pixels for each output pixel.
// Each output row gathers its sums in one array, with all three channels in a single integer, and
// is then split into the planes. The plane cursors carry over from row to row, so rows must be
// written in order from 0.
constexpr Failure kNoSums = out_of_memory(8123);

// Ten bits hold the sum of four samples, so one addition serves all three.
enum Field { kV = 0, kU = 10, kY = 20 };

// Two pixels share four bytes: Y, U, Y, V. For x = 5 the group starts at byte 8, with Y at 10, U
// at 9 and V at 11.
uint32_t packed_pixel(const uint8_t* row, size_t x) {
  const uint8_t* group = row + 4 * (x / 2);
  return row[2 * x] << kY | group[1] << kU | group[3] << kV;
}

// Four samples add up to at most 1020, so no field carries into the next. The shift also divides
// by four, rounding down: a sum of 43 gives 10. The cast drops the higher fields.
uint8_t mean(uint32_t sum, Field field) { return static_cast<uint8_t>(sum >> (field + 2)); }

// Two positions per axis, combined over rows and columns, give the four samples.
std::array<SamplePositions, 2> quarter_points(int32_t source, int32_t output) {
  return {SamplePositions::first_quarter(source, output),
          SamplePositions::third_quarter(source, output)};
}

}  // namespace

void __zem_jpeg_enc_down_scale_yuv422(const uint8_t* source, int32_t source_width,
                                      int32_t source_height, int32_t source_stride, uint8_t* out,
                                      int32_t width, int32_t height) {
  if (Size{source_width, source_height}.empty() || Size{width, height}.empty()) return;
  Buffer<uint32_t> sums;
  // On failure the output stays untouched, and only the log tells.
  if (!sums.allocate(width)) {
    log_failure(__func__, kNoSums);
    return;
  }
  const PlaneLayout layout = plane_layout(XJPEG_I420, {width, height});
  PlaneCursors cursors{out, out + layout.planes[1].offset, out + layout.planes[2].offset};
  for (int32_t y = 0; y < height; ++y) {
    sums.zero();
    for (const SamplePositions& rows : quarter_points(source_height, height)) {
      // The stride counts pixels of two bytes: with 640, row 3 starts at byte 3840. The product is
      // widened first, so it can't overflow 32 bits.
      const uint8_t* row = source + ptrdiff_t{2} * source_stride * rows[y];
      for (const SamplePositions& columns : quarter_points(source_width, width)) {
        columns.for_each(0, width,
                         [&](int32_t x, int32_t at) { sums[x] += packed_pixel(row, at); });
      }
    }
    __zem_jpeg_enc_write_yuv_to_yuv420(sums.data(), width, &cursors, y);
  }
}

void __zem_jpeg_enc_write_yuv_to_yuv420(const uint32_t* sums, int32_t count, PlaneCursors* cursors,
                                        uint32_t row) {
  for (int32_t x = 0; x < count; ++x) *cursors->y++ = mean(sums[x], kY);
  // Chroma is taken from even rows and even columns only. Six pixels give 6 Y, and on an even row
  // also 3 U and 3 V.
  if (row % 2) return;
  for (int32_t x = 0; x < count; x += 2) {
    *cursors->u++ = mean(sums[x], kU);
    *cursors->v++ = mean(sums[x], kV);
  }
}

}  // namespace xjpeg::enc
