/*
 * Splits a picture into bands that pool threads decode while a master pass runs through the scan.
 * decode_in_pool lays out the jobs and starts the master, whose before_strip hook,
 * processMidPoint, saves a resume point for each job after the first and queues it. The band's own
 * decode enters the same hook, loads the point and goes on from there. Jobs and master are shared
 * with the tasks, so the pool is finished before the result is read.
 */
#include "decoder/control/parallel/band_pool.h"

#include <algorithm>
#include <utility>

#include "decoder/control/rows/mcu_walk.h"
#include "decoder/control/rows/mid_point.h"
#include "decoder/control/setup/geometry.h"
#include "platform/scoped_pool.h"
#include "platform/thread.h"
#include "xjpeg/decode.h"

namespace xjpeg {
namespace {

// Without a resume point the band passes over the rows above it, so it is slow but right.
bool decode_job(const BandTask& task) {
  DecInfo& master = *task.dec_info;
  ParallelJob& job = master.par_jobs[task.index];
  // Takes the point over from the job, so it is freed here if no band can be made.
  Owned<MidPoint> start(load_shared(job.mid_point));
  store_shared(job.mid_point, nullptr);
  const DecInfoPtr band =
      make_band(master, job.rect, {task.dec_width, task.dec_height}, master.sample_size);
  if (!band) {
    SplitDecode::fail(master);
    return false;
  }
  // Tested before release() empties `start`. At 0 the band's decode does not install
  // processMidPoint and begins at the top of the scan.
  band->par_resume = start != nullptr;
  band->par_mid_point = start.release();
  return decode_band(*band, band_address(master.out_format, task.out, job.rect.width, job.rect.y));
}

// False when no resume point will come. One that was published before the failure still counts.
bool await_mid_point(const DecInfo& master, int index) {
  for (;; TOVEKDORV_OsSleep(1)) {
    // Read before the point is looked for. In the other order, a point published between the two
    // reads, just ahead of a failure, would be missed.
    const bool failed = load_shared(master.parent->par_result) == 0;
    if (index == 0 || load_shared(master.par_jobs[index].mid_point)) return true;
    if (failed) return false;
  }
}

// At 1/8 the last few rows of the frame may round to none, and the master never comes to them.
bool is_due(const ParallelJob& job, const JpegInfo& ji) {
  // The second test makes every remaining job due once the strip reaches the last needed row.
  return ji.imcu.input_imcu_row >= job.imcu_row ||
         strip_top(ji) + ji.main_buffer.strip_height >= ji.geometry.needed.bottom();
}

void lay_out_jobs(std::span<ParallelJob> jobs, const Survey& survey, const PoolPlan& plan) {
  OutputGeometry geometry = survey.geometry;
  Rect band{0, 0, survey.area.width, plan.job_rows};
  for (ParallelJob& job : jobs) {
    // With 750 rows and job_rows 200, four jobs of an eighth pass get 200, 200, 200 and 150 rows.
    // Without it, three jobs end at row 600 and run_master decodes the other 150.
    if (plan.eighth_pass && &job == &jobs.back()) band.height = survey.rows() - band.y;
    select_output(geometry, band);
    // Uses the needed rows, which may begin above the band: needed.y 190 with strips of 16 rows
    // makes the job due at row 11.
    job = {band, nullptr, geometry.needed.y / survey.strip_height};
    band.y += band.height;
  }
}

bool run_master(DecInfo& master, Size image) {
  if (master.eighth_pass) {
    master.partial = 0;
    return TOVEKDORV_DecodeJPEG(&master, master.par_out, image.width >> kEighthScale,
                                image.height >> kEighthScale);
  }
  master.rect_y = master.par_jobs[master.par_job_count - 1].rect.bottom();
  // Relies on rect_h still counting from row 0: 750 becomes 150 when the jobs end at row 600.
  master.rect_h -= master.rect_y;
  return TOVEKDORV_DecodeJPEG(
      &master, band_address(master.out_format, master.par_out, master.rect_w, master.rect_y),
      master.out_width, master.out_height);
}

}  // namespace

int32_t decode_in_pool(const SplitRequest& request, const Survey& survey, const PoolPlan& plan) {
  const SplitDecode split(request, survey.area);
  Buffer<ParallelJob> jobs;
  if (!split.master() || !jobs.allocate(plan.jobs)) {
    // Without a master or the job list, the caller's own record decodes the picture undivided.
    return TOVEKDORV_DecodeJPEG(&request.info, request.out, request.size.width,
                                request.size.height);
  }
  lay_out_jobs(jobs.span(), survey, plan);

  ScopedPool pool(std::min(plan.jobs, plan.workers));
  DecInfo& master = *split.master();
  master.band_pool = pool.get();
  master.par_workers = plan.workers;
  master.par_jobs = jobs.data();
  master.par_job_count = plan.jobs;
  // Stays set until the last job has been handed out. If it is still set when the master returns,
  // some band was never started, and the whole decode counts as failed.
  master.par_resume = 1;
  master.eighth_pass = plan.eighth_pass;
  if (!run_master(master, survey.frame.size) || master.par_resume) SplitDecode::fail(master);
  pool.finish();
  return split.result();
}

void processMidPoint(JpegInfo* ji) {
  DecInfo& info = *ji->dec_info;
  // Only the master has jobs, so this is a band. Clearing par_resume makes it load its point once,
  // not before every strip.
  if (!info.par_jobs) {
    LOAD_MID_POINT(ji);
    info.par_resume = 0;
  }
  // A loop, because several jobs can fall due in one strip. par_resume is cleared after the last
  // job, before par_jobs would be indexed past its end.
  while (info.par_resume && is_due(info.par_jobs[info.par_next_job], *ji)) {
    // Saved anew for each job, as partialDecodeOnThread gives the point away. The first job starts
    // at the top and needs none.
    if (info.par_next_job != 0) SAVE_MID_POINT(ji);
    partialDecodeOnThread(&info,
                          info.eighth_pass ? info.saved_out_width : ji->geometry.request.width,
                          info.par_next_job);
    info.par_resume = ++info.par_next_job < info.par_job_count;
  }
}

int32_t partialDecodeOnThread(DecInfo* master, int32_t width, int32_t index) {
  // Published before the task is queued, because a pool thread may run decode_job at once.
  store_shared(master->par_jobs[index].mid_point, std::exchange(master->par_mid_point, nullptr));
  BandTask task{};
  task.dec_info = master;
  task.out = master->par_out;
  task.dec_width = width;
  task.dec_height = master->eighth_pass ? master->saved_out_height : master->out_height;
  task.index = index;

  Owned<BandTask> copy = make_owned<BandTask>(task);
  const auto body = [](void* queued) { decodeSubTP(static_cast<BandTask*>(queued)); };
  const int32_t result =
      copy ? tovek_threadpool_add_task(master->band_pool, body, copy.get(), /*block=*/0)
           : XJPEG_POOL_ERROR;
  if (result == XJPEG_POOL_QUEUED) {
    // From here the queued task owns the block. If it was not queued, the copy is freed on return
    // and the job runs on this thread from the local task.
    copy.release();
  } else {
    decode_job(task);
  }
  return result;
}

int32_t decodeSubTP(BandTask* task) {
  // The temporary owner lives until decode_job has returned, then frees the task.
  decode_job(*Owned<BandTask>(task));
  return 0;
}

int32_t decodeSub(BandTask* task) {
  const Owned<BandTask> owned(task);
  DecInfo& master = *task->dec_info;
  // The order matters: await_mid_point follows master.parent and indexes par_jobs, so both are
  // checked ahead of it.
  while (master.parent && task->index < master.par_job_count &&
         await_mid_point(master, task->index) && decode_job(*task)) {
    // With 4 workers, a task that starts at job 1 goes on to 5 and 9. The lower bound of 1 keeps
    // an unset worker count from repeating the same job.
    task->index += std::max(master.par_workers, 1);
    MutexLock lock(master.peer_block.mutex);
    // The index has already moved on, so this records the next job of the furthest task, not the
    // one just decoded.
    master.par_max_job = std::max(master.par_max_job, task->index);
  }
  return 0;
}

}  // namespace xjpeg
