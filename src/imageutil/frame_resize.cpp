// Resizes I420 and NV21 frames, in one pass or in bands on worker threads.

#include "imageutil/frame_resize.h"

#include <algorithm>
#include <array>
#include <tuple>

#include "imageutil/plane_resampler.h"
#include "platform/scoped_pool.h"
#include "xjpeg/imageutil.h"

static_assert(sizeof(void*) != 4 || sizeof(ResizeBandJob) == 112);

namespace xjpeg {
namespace {

constexpr int32_t kMinThreadedRows = 1024;
constexpr int kWorkers = 4;
constexpr int32_t kMinBandSourceRows = 32;

// Several for each thread, so that one slow core does not hold up the rest.
constexpr int32_t kMaxBands = 16;

// How the rows of one plane of the source become those of the working size.
struct PlaneRows {
  int32_t source;
  int32_t work;
  Taps taps = Taps::quarters(source, work);

  int32_t inside(int64_t row) const {
    return static_cast<int32_t>(std::clamp<int64_t>(row, 0, source));
  }

  // The result rows that have had their upper sample row, and their lower one, above source `row`.
  int32_t begun(int64_t row) const { return taps.first.count_before(inside(row)); }
  int32_t finished(int64_t row) const { return taps.second.count_before(inside(row)); }

  // What the source rows [start, start + count) make of a plane that is cropped to `kept`.
  Rect window(int32_t start, int32_t count, Size kept) const {
    const int32_t top = finished(start);
    return {0, top, kept.width, std::min(finished(int64_t{start} + count), kept.height) - top};
  }

  // The first source row from `row` on that does not part the two sample rows of a result row.
  int32_t boundary_from(int64_t row) const {
    while (begun(row) != finished(row)) ++row;
    return inside(row);
  }
};

template <PixelFormat kFormat>
void resize_band(const ResizeBandJob& job) {
  const Size from{job.src_width, job.src_height};
  const Size work = working_size({job.dst_width, job.dst_height});
  const Size to = job.temp ? work : Size{job.dst_width, job.dst_height};
  uint8_t* const dst = job.temp ? job.temp : job.dst;
  if (!job.src || !dst || from.empty() || work.empty()) return;
  const PlaneLayout in = plane_layout(kFormat, from);
  const PlaneLayout out = plane_layout(kFormat, to);
  const auto store = [&](const auto& scaled, const Plane& plane, Rect window) {
    if (window.size().empty()) return;
    scaled.store(window, rows_from(dst + plane.offset + window.y * plane.stride, plane.stride));
  };

  const auto luma = ScaledPlane<OneByte>::packed(job.src, from, work);
  const PlaneRows luma_rows{from.height, work.height};
  store(luma, out.planes[0], luma_rows.window(job.row_start, job.rows, to));

  const PlaneRows chroma_rows{chroma_size(from).height, chroma_size(work).height};
  for (int p = 1; p < in.count; ++p) {
    using Sample = std::conditional_t<is_semi_planar(kFormat), TwoBytes, OneByte>;
    auto chroma = ScaledPlane<Sample>::packed(job.src + in.planes[p].offset, chroma_size(from),
                                              chroma_size(work));
    // Pairs are found by the luma's taps; the first half of those stays within the first half of
    // a row, which is as many pairs as there are.
    if (is_semi_planar(kFormat)) chroma.columns = luma.columns;
    store(chroma, out.planes[p], chroma_rows.window(job.c_row_start, job.c_rows, chroma_size(to)));
  }
}

// Passes a band of at least `count` rows from `start` on. Returns the rows passed, then the new
// start and what follows from it in the order of the job's fields, then its source offset.
auto pass_band(const Plane& in, const Plane& work, int32_t start, int32_t count) {
  const PlaneRows rows{static_cast<int32_t>(in.rows), static_cast<int32_t>(work.rows)};
  const int32_t end = rows.boundary_from(int64_t{start} + std::max(count, 0));
  const int32_t done = rows.finished(end);
  const uint64_t cursor = done * work.stride;
  return std::tuple(end - rows.inside(start), end, rows.taps.first.position(done),
                    rows.taps.second.position(done), int64_t{end} * rows.work, cursor, cursor,
                    cursor, cursor, end * in.stride);
}

void next_band(PixelFormat format, Size from, Size to, ResizeBandJob& job) {
  const PlaneLayout in = plane_layout(format, from);
  const PlaneLayout work = plane_layout(format, working_size(to));
  job.rows = job.c_rows = 0;
  if (in.count == 0 || work.count == 0) return;
  std::tie(job.rows, job.row_start, job.phase_a, job.phase_b, job.row_acc, job.cur_aa, job.cur_ab,
           job.cur_ba, job.cur_bb, job.src_offset) =
      pass_band(in.planes[0], work.planes[0], job.row_start, job.band_rows);
  std::tie(job.c_rows, job.c_row_start, job.c_phase_a, job.c_phase_b, job.c_row_acc, job.c_cur_aa,
           job.c_cur_ab, job.c_cur_ba, job.c_cur_bb, job.c_src_offset) =
      pass_band(in.planes[1], work.planes[1], job.c_row_start, divide_up(job.band_rows, 2));
}

// One band of all rows.
ResizeBandJob whole_frame(const uint8_t* src, uint8_t* dst, Size from, Size to) {
  ResizeBandJob job{};
  job.src = src;
  job.dst = dst;
  job.src_width = from.width;
  job.src_height = job.band_rows = job.rows = from.height;
  job.c_rows = chroma_size(from).height;
  job.dst_width = to.width;
  job.dst_height = to.height;
  return job;
}

using BandFn = void(const ResizeBandJob*);

template <BandFn* kResizeBand>
void resize_at_once(const uint8_t* src, uint8_t* dst, Size from, Size to) {
  const ResizeBandJob job = whole_frame(src, dst, from, to);
  kResizeBand(&job);
}

template <BandFn* kResizeBand, NextBandFn* kNextBand>
void resize_in_bands(const uint8_t* src, uint8_t* dst, Size from, Size to) {
  std::array<ResizeBandJob, kMaxBands> jobs;  // declared first, to outlive the pool
  ScopedPool pool(kWorkers);
  ResizeBandJob next = whole_frame(src, dst, from, to);
  next.band_rows = std::max(kMinBandSourceRows, divide_up(from.height, kMaxBands));
  for (ResizeBandJob& job : jobs) {
    job = next;
    kNextBand(src, dst, from.width, from.height, to.width, to.height, &next);
    job.rows = next.rows;
    job.c_rows = next.c_rows;
    if (job.rows > 0 || job.c_rows > 0) pool.run<kResizeBand>(&job);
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

void tovek_resize_yuv420_get_pos(const uint8_t*, uint8_t*, int32_t src_width, int32_t src_height,
                                 int32_t dst_width, int32_t dst_height, ResizeBandJob* job) {
  next_band(XJPEG_I420, {src_width, src_height}, {dst_width, dst_height}, *job);
}

void tovek_resize_nv21_get_pos(const uint8_t*, uint8_t*, int32_t src_width, int32_t src_height,
                               int32_t dst_width, int32_t dst_height, ResizeBandJob* job) {
  next_band(XJPEG_NV21, {src_width, src_height}, {dst_width, dst_height}, *job);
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
