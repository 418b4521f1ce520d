// Turns a finished image in place, by way of a temporary copy.

#include "decoder/output/rotate_image.h"

#include <array>
#include <cstring>

#include "kernels/decode/turn.h"
#include "pixel/format.h"
#include "pixel/runs.h"
#include "pixel/turn_steps.h"
#include "platform/arithmetic.h"
#include "platform/memory.h"
#include "platform/scoped_pool.h"
#include "xjpeg/rotate.h"

namespace xjpeg {
namespace {

constexpr int32_t kMaxUnthreadedRows = 512;
constexpr int kWorkers = 4;
constexpr int32_t kMaxJobs = 16;

// A quarter turn reads this many rows side by side: few enough to stay in the first-level cache,
// and enough to fill a cache line of the result at once.
constexpr int32_t kTileRows = 64;

using BandWorker = void(const RotateJob*);

// The bytes that move as one in a plane; 0 for a format that is not turned.
constexpr int unit_bytes(PixelFormat format, int plane) {
  if (format == XJPEG_I420) return 1;
  if (is_semi_planar(format)) return plane == 0 ? 1 : 2;
  return format == XJPEG_RGB888 || format == XJPEG_RGB565A8 ? 0 : rgb_pixel_bytes(format);
}

// Moves the rows [top, bottom) of a plane that has `size` units of `unit` bytes.
void turn_rows(const uint8_t* src, uint8_t* dst, Size size, int unit, Rotation rotation,
               int32_t top, int32_t bottom) {
  const ptrdiff_t stride = ptrdiff_t{size.width} * unit;
  if (rotation == XJPEG_ROTATE_180) {
    const TurnSteps at = turn_steps(rotation, size, size.width, unit);
    for (int32_t y = top; y < bottom; ++y) {
      reverse_pixels(unit, src + y * stride, dst + at.offset(size.width - 1, y), size.width);
    }
    return;
  }
  // A quarter turn is a transposition that starts from whichever row lands furthest left.
  const TurnSteps at = turn_steps(rotation, size, size.height, unit);
  const bool upwards = at.row_step < 0;
  for_each_run(bottom - top, kTileRows, [&](int32_t start, int32_t rows) {
    const int32_t y = top + start + (upwards ? rows - 1 : 0);
    transpose_pixels(unit, src + y * stride, upwards ? -stride : stride, {size.width, rows},
                     dst + at.offset(0, y), at.pixel_step);
  });
}

void turn_band(const RotateJob* job, Rotation rotation) {
  if (!job || unit_bytes(job->format, 0) == 0) return;
  const PlaneLayout layout = plane_layout(job->format, {job->width, job->height});
  for (int p = 0; p < layout.count; ++p) {
    const Plane& plane = layout.planes[p];
    const int unit = unit_bytes(job->format, p);
    const Size size{static_cast<int32_t>(plane.stride / unit), static_cast<int32_t>(plane.rows)};
    const int32_t subsampling = p == 0 ? 1 : 2;
    turn_rows(job->src + plane.offset, job->dst + plane.offset, size, unit, rotation,
              divide_up(job->start_row, subsampling),
              divide_up(job->start_row + job->row_count, subsampling));
  }
}

template <BandWorker* kWorker>
void turn_in_bands(const RotateJob* whole) {
  std::array<RotateJob, kMaxJobs> jobs;  // declared first, to outlive the pool
  ScopedPool pool(kWorkers);
  const int32_t band_rows = round_up(divide_up(whole->height, kMaxJobs), kTileRows);
  for_each_run(whole->height, band_rows, [&](int32_t start, int32_t rows) {
    RotateJob& job = jobs[start / band_rows] = *whole;
    job.start_row = start;
    job.row_count = rows;
    pool.run<kWorker>(&job);
  });
}

// `turn` is given one job of all rows.
int32_t rotate_in_place(uint8_t* image, Size size, PixelFormat format, BandWorker* turn) {
  if (format == XJPEG_RGB888) return 1;  // documented to succeed without being turned
  if (!image || size.empty() || unit_bytes(format, 0) == 0) return 0;
  Buffer<uint8_t> turned;
  if (!turned.allocate(buffer_bytes(format, size))) return 0;
  const RotateJob whole{image, turned.data(), size.width, size.height, 0, size.height, format};
  turn(&whole);
  std::memcpy(image, turned.data(), turned.size());
  return 1;
}

int32_t rotate_by_height(uint8_t* image, Size size, PixelFormat format, Rotation rotation,
                         BandWorker* worker) {
  return size.height > kMaxUnthreadedRows
             ? DORVJ_FastRotateImage(image, size.width, size.height, format, rotation)
             : rotate_in_place(image, size, format, worker);
}

}  // namespace
}  // namespace xjpeg

using namespace xjpeg;

void _tovek_rotate_90(const RotateJob* job) { turn_band(job, XJPEG_ROTATE_90); }
void _tovek_rotate_180(const RotateJob* job) { turn_band(job, XJPEG_ROTATE_180); }
void _tovek_rotate_270(const RotateJob* job) { turn_band(job, XJPEG_ROTATE_270); }

int32_t DORVJ_RotateImage90(uint8_t* image, int32_t width, int32_t height, PixelFormat format) {
  return rotate_by_height(image, {width, height}, format, XJPEG_ROTATE_90, _tovek_rotate_90);
}

int32_t DORVJ_RotateImage180(uint8_t* image, int32_t width, int32_t height, PixelFormat format) {
  return rotate_by_height(image, {width, height}, format, XJPEG_ROTATE_180, _tovek_rotate_180);
}

int32_t DORVJ_RotateImage270(uint8_t* image, int32_t width, int32_t height, PixelFormat format) {
  return rotate_by_height(image, {width, height}, format, XJPEG_ROTATE_270, _tovek_rotate_270);
}

int32_t DORVJ_FastRotateImage(uint8_t* image, int32_t width, int32_t height, PixelFormat format,
                              Rotation rotation) {
  const Size size{width, height};
  switch (rotation) {
    case XJPEG_ROTATE_90:
      return rotate_in_place(image, size, format, turn_in_bands<_tovek_rotate_90>);
    case XJPEG_ROTATE_180:
      return rotate_in_place(image, size, format, turn_in_bands<_tovek_rotate_180>);
    case XJPEG_ROTATE_270:
      return rotate_in_place(image, size, format, turn_in_bands<_tovek_rotate_270>);
    default:
      return 0;
  }
}
