// Resizes I420 and NV21 frames, in one pass or in bands on worker threads.

#include "imageutil/frame_resize.h"

#include <algorithm>
#include <array>

#include "imageutil/plane_resampler.h"
#include "platform/scoped_pool.h"
#include "xjpeg/imageutil.h"

namespace xjpeg {
namespace {

constexpr int32_t kMinThreadedRows = 1024;
constexpr int kWorkers = 4;
constexpr int32_t kMinBandSourceRows = 32;

// Several for each thread, so that one slow core does not hold up the rest.
constexpr int32_t kMaxBands = 16;

template <PixelFormat kFormat>
void resize_band(const ResizeBandJob& job) {
  const Size from{job.src_width, job.src_height};
  const Size to{job.dst_width, job.dst_height};
  const Size work = working_size(to);
  if (!job.src || !job.dst || from.empty() || work.empty() || job.rows <= 0) return;
  const PlaneLayout in = plane_layout(kFormat, from);
  const PlaneLayout out = plane_layout(kFormat, to);
  const auto store = [&](const auto& scaled, const Plane& plane, Rect window) {
    scaled.store(window, rows_from(job.dst + plane.offset + window.y * plane.stride, plane.stride));
  };

  const auto luma = ScaledPlane<OneByte>::packed(job.src, from, work);
  store(luma, out.planes[0], {0, job.row_start, to.width, job.rows});

  const Rect window{0, job.row_start / 2, chroma_size(to).width, divide_up(job.rows, 2)};
  for (int p = 1; p < in.count; ++p) {
    using Sample = std::conditional_t<is_semi_planar(kFormat), TwoBytes, OneByte>;
    auto chroma = ScaledPlane<Sample>::packed(job.src + in.planes[p].offset, chroma_size(from),
                                              chroma_size(work));
    // Pairs are found by the luma's taps; the first half of those stays within the first half of
    // a row, which is as many pairs as there are.
    if (is_semi_planar(kFormat)) chroma.columns = luma.columns;
    store(chroma, out.planes[p], window);
  }
}

void next_band(const uint8_t* src, uint8_t* dst, Size from, Size to, ResizeBandJob& job) {
  const int32_t start = job.row_start + job.rows;
  job = {src, dst, from.width, from.height, to.width, to.height, start, 0};
  if (from.empty() || to.empty()) return;
  const int64_t fewest = divide_up(int64_t{kMinBandSourceRows} * to.height, from.height);
  const int64_t rows = round_up(std::max<int64_t>(fewest, divide_up(to.height, kMaxBands)), 2);
  job.rows = static_cast<int32_t>(std::min<int64_t>(rows, to.height - start));
}

using BandFn = void(const ResizeBandJob*);

template <BandFn* kResizeBand>
void resize_at_once(const uint8_t* src, uint8_t* dst, Size from, Size to) {
  const ResizeBandJob job{src, dst, from.width, from.height, to.width, to.height, 0, to.height};
  kResizeBand(&job);
}

template <BandFn* kResizeBand, NextBandFn* kNextBand>
void resize_in_bands(const uint8_t* src, uint8_t* dst, Size from, Size to) {
  std::array<ResizeBandJob, kMaxBands> jobs;  // declared first, to outlive the pool
  ScopedPool pool(kWorkers);
  ResizeBandJob band{};
  for (ResizeBandJob& job : jobs) {
    kNextBand(src, dst, from.width, from.height, to.width, to.height, &band);
    if (band.rows == 0) break;
    job = band;
    pool.run<kResizeBand>(&job);
  }
}

template <FrameResizeFn* kAtOnce, FrameResizeFn* kInBands>
void resize_by_height(const uint8_t* src, uint8_t* dst, Size from, Size to) {
  FrameResizeFn* const resize = from.height < kMinThreadedRows ? kAtOnce : kInBands;
  resize(src, dst, from.width, from.height, to.width, to.height);
}

}  // namespace
}  // namespace xjpeg

using namespace xjpeg;

void _resize_yuv420_tp(const ResizeBandJob* job) { resize_band<XJPEG_I420>(*job); }
void _resize_nv21_tp(const ResizeBandJob* job) { resize_band<XJPEG_NV21>(*job); }

void tovek_resize_yuv420_get_pos(const uint8_t* src, uint8_t* dst, int32_t src_width,
                                 int32_t src_height, int32_t dst_width, int32_t dst_height,
                                 ResizeBandJob* job) {
  next_band(src, dst, {src_width, src_height}, {dst_width, dst_height}, *job);
}

void tovek_resize_nv21_get_pos(const uint8_t* src, uint8_t* dst, int32_t src_width,
                               int32_t src_height, int32_t dst_width, int32_t dst_height,
                               ResizeBandJob* job) {
  next_band(src, dst, {src_width, src_height}, {dst_width, dst_height}, *job);
}

#define XJPEG_FRAME_RESIZER(name, ...)                                               \
  void name(const uint8_t* src, uint8_t* dst, int32_t src_width, int32_t src_height, \
            int32_t dst_width, int32_t dst_height) {                                 \
    __VA_ARGS__(src, dst, {src_width, src_height}, {dst_width, dst_height});         \
  }

XJPEG_FRAME_RESIZER(tovek_resize_yuv420_sg, resize_at_once<_resize_yuv420_tp>)
XJPEG_FRAME_RESIZER(tovek_resize_yuv420_tps,
                    resize_in_bands<_resize_yuv420_tp, tovek_resize_yuv420_get_pos>)
XJPEG_FRAME_RESIZER(tovek_resize_yuv420,
                    resize_by_height<tovek_resize_yuv420_sg, tovek_resize_yuv420_tps>)

XJPEG_FRAME_RESIZER(tovek_resize_nv21_sg, resize_at_once<_resize_nv21_tp>)
XJPEG_FRAME_RESIZER(tovek_resize_nv21_tp, resize_at_once<_resize_nv21_tp>)
XJPEG_FRAME_RESIZER(tovek_resize_nv21_tps,
                    resize_in_bands<_resize_nv21_tp, tovek_resize_nv21_get_pos>)
XJPEG_FRAME_RESIZER(tovek_resize_nv21,
                    resize_by_height<tovek_resize_nv21_sg, tovek_resize_nv21_tps>)
