/*
 * Cuts a rectangle into bands kept as an array on the decode record, and hands them out through a
 * counter there. Building takes no lock, so it has to end before threads share the record; taking
 * a job goes through the record's mutex.
 */
#include "decoder/control/parallel/region_jobs.h"

#include <algorithm>
#include <utility>

#include "decoder/control/parallel/split_decode.h"
#include "pixel/format.h"
#include "platform/thread.h"

namespace xjpeg {
namespace {

int32_t job_height(int32_t sample_size) {
  return sample_size == 1 ? 128 : sample_size == 2 ? 64 : 16;
}

}  // namespace

bool is_region_band_format(PixelFormat format) {
  return is_rgb(format) || is_planar(format) || is_semi_planar(format);
}

int32_t DORVJ_MakeRDJobList(DecInfo* info, uint8_t* out, int32_t x, int32_t y, int32_t width,
                            int32_t height) {
  if (!info || !out || !is_region_band_format(info->out_format)) return 0;
  if (y < 0 || height <= 0 || height > INT32_MAX - y) return 0;
  const int32_t step = job_height(info->sample_size);
  // Counts the grid cells that the rows touch: with step 128, y 100 and height 200 that is 3 - 0,
  // and the loop yields 28, 128 and 44 rows.
  const int32_t count = divide_up(y + height, step) - y / step;
  if (count < 2) return 0;
  auto* jobs = static_cast<RDJob*>(TOVEKDORV_OsMalloc(count * sizeof(RDJob)));
  if (!jobs) return 0;

  for (int32_t index = 0, row = 0; index < count; ++index) {
    const int32_t rows = std::min(step - (y + row) % step, height - row);
    jobs[index] = {{x, y + row, width, rows}, band_address(info->out_format, out, width, row), 0};
    row += rows;
  }
  // Every refusal returns before this, so the old list then stays in place.
  TOVEKDORV_OsFree(std::exchange(info->rd_jobs, jobs));
  info->rd_job_count = count;
  info->rd_next_job = 0;
  info->rd_all_taken = 0;
  info->band_frame_y = y;
  info->band_frame_h = height;
  return 1;
}

RDJob* DORVJ_GetOneJob(DecInfo* info) {
  if (!info || !info->rd_jobs || info->rd_job_count == 0) return nullptr;
  MutexLock lock(info->peer_block.mutex);
  // The flag is set by a call that finds nothing left, not by the one that takes the last job.
  if (info->rd_next_job >= info->rd_job_count) {
    info->rd_all_taken = 1;
    return nullptr;
  }
  RDJob& job = info->rd_jobs[info->rd_next_job++];
  job.taken = 1;
  return &job;
}

}  // namespace xjpeg
