// The pool decode. The master passes over the scan once and, as it comes to each band, hands a
// resume point to a task of the pool, which decodes the band from there.
#pragma once

#include <cstdint>

#include "decoder/control/parallel/band_task.h"
#include "decoder/control/parallel/split_decode.h"
#include "xjpeg/api.h"

struct ParallelJob {
  xjpeg::Rect rect;     // in output pixels
  MidPoint* mid_point;  // from its publication until the band takes it; none for the top band
  int32_t imcu_row;     // the first that the band needs
};

namespace xjpeg {

struct PoolPlan {
  int workers = 0;
  int jobs = 0;
  int job_rows = 0;  // of the output
  // The master writes nothing and the last job takes the rows that are left. Otherwise the master
  // decodes them itself.
  bool eighth_pass = false;
};

// Decodes the whole picture. Returns 1 or 0.
int32_t decode_in_pool(const SplitRequest& request, const Survey& survey, const PoolPlan& plan);

// The JpegInfo::before_strip of a record with DecInfo::par_resume. A band goes to its resume point;
// the master publishes the jobs that begin in this strip.
XJPEG_API void processMidPoint(JpegInfo* ji);

// Gives job `index` the master's DecInfo::par_mid_point and queues it for a picture `width` pixels
// wide. Returns what tovek_threadpool_add_task does; a job that is not queued is decoded at once.
XJPEG_API int32_t partialDecodeOnThread(DecInfo* master, int32_t width, int32_t index);

// These free the task, a block of TOVEKDORV_OsMalloc, and return 0. A job that fails clears the
// master's DecInfo::par_result.

// Decodes the task's job.
XJPEG_API int32_t decodeSubTP(BandTask* task);

// Decodes the task's job and every DecInfo::par_workers-th after it, each as soon as it has its
// resume point. Stops when one fails, or when the master's parent has while it waits.
XJPEG_API int32_t decodeSub(BandTask* task);

}  // namespace xjpeg
