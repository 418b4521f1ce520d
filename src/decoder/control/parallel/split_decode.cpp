/*
 * Decides whether a request can be cut into bands, then ties the bands' records to one shared
 * tally. survey sets up a decode only to copy out what the cut needs. A SplitDecode puts its own
 * address into the master record, make_band hands it on to each band, and check, fail and
 * decode_band reach the shared row count and first error through it. result is for the time when
 * the threads have ended, as it reads the error without the mutex.
 */
#include "decoder/control/parallel/split_decode.h"

#include <numeric>
#include <utility>

#include "decoder/control/region/region_child.h"
#include "decoder/control/rows/mid_point.h"
#include "decoder/control/setup/geometry.h"
#include "decoder/control/setup/initialize.h"
#include "decoder/control/setup/request.h"
#include "decoder/frontend/jpeg_info_life.h"
#include "pixel/format.h"
#include "platform/error.h"
#include "platform/thread.h"
#include "xjpeg/decode.h"

namespace xjpeg {
namespace {

// Resume points are recorded by the one pass that decodes every row.
bool needs_one_pass(const DecInfo& info) {
  return (info.option & XJPEG_OPTION_THUMBNAIL_MASK) == XJPEG_OPTION_THUMBNAIL ||
         info.mid_point_count > 0 || info.band_child;
}

std::optional<Survey> survey_pass(const JpegInfo& ji) {
  const OutputGeometry& geometry = ji.geometry;
  if (!can_resume(ji) || geometry.rotation != XJPEG_ROTATE_0 ||
      geometry.target != geometry.request) {
    return {};
  }
  const Size buffer = plan_placement(ji, nullptr).buffer_size;
  return Survey{.frame = ji.frame,
                .restart_interval = ji.scan.header.restart_interval,
                .input_size = ji.reader->size,
                .from_map = ji.region.role == RegionRole::kChild,
                .geometry = geometry,
                .strip_height = ji.main_buffer.strip_height,
                .area = {geometry.wanted.x, geometry.wanted.y, buffer.width, buffer.height}};
}

SplitDecode* split_of(const DecInfo& record) {
  return static_cast<SplitDecode*>(record.par_worker_slots);
}

}  // namespace

// Restart intervals and MCU rows end together every interval / gcd rows. With 12 MCUs to a row and
// an interval of 8 that is 2 rows, since 24 MCUs are 3 intervals; at 16 pixels a row, 100 is
// raised to 128. Without restart intervals one MCU row is enough.
int Survey::whole_restart_cycles(int rows) const {
  const int cycle =
      restart_interval ? restart_interval / std::gcd(restart_interval, frame.total_imcu_cols()) : 1;
  return round_up(rows, cycle * frame.mcu_height_px());
}

bool can_reopen(const IoRecord& io) { return is_in_memory(io) || io.type == XJPEG_IO_PATH; }

std::optional<Survey> survey(const SplitRequest& request) {
  DecInfo& info = request.info;
  if (!info.io || !can_reopen(*info.io) || request.size.empty() || needs_one_pass(info)) return {};
  begin_mid_points(info);

  const bool from_map = info.option & XJPEG_OPTION_REGION_MAP;
  std::optional<Survey> found;
  const auto set_up = [&](Owned<DecodeInput> input) {
    if (!input) return false;
    DecodeParam param{.out_width = request.size.width, .out_height = request.size.height};
    // Destroyed before the input whose reader it was given, so the survey has to hold copies.
    const JpegInfoPtr ji(
        (from_map ? DORVJ_GetJpegRegionInfo : DORVJ_Initialize)(&info, &input->reader, &param));
    if (ji) found = survey_pass(*ji);
    return true;
  };
  from_map ? set_up(open_image(info)) : decode_requested_picture(info, set_up);
  return found;
}

// caller_ must stay declared before master_, because make_band reads it while master_ is
// initialised. A null master has to be ruled out before result(), which dereferences it.
SplitDecode::SplitDecode(const SplitRequest& request, Rect area)
    : caller_(request.info), master_(make_band(caller_, area, request.size, request.sample_size)) {
  if (!master_) return;
  master_->par_worker_slots = this;
  master_->check_fn = check;
  master_->par_out = request.out;
  master_->saved_out_width = request.size.width;
  master_->saved_out_height = request.size.height;
  master_->band_frame_y = area.y;
  master_->band_frame_h = area.height;
}

int32_t SplitDecode::result() const {
  set_decode_error(error_);
  return master_->par_result != 0;
}

// rows_written is the band's running total, so only its growth is added: reports of 16 and then 48
// add 16 and 32.
void SplitDecode::count_rows(DecInfo& band, uint32_t rows_written) {
  MutexLock lock(mutex_);
  rows_written_ += rows_written - band.rows_reported;
  band.rows_reported = rows_written;
}

uint32_t SplitDecode::check(DecInfo* band, uint32_t rows_written) {
  SplitDecode& split = *split_of(*band);
  DecInfo& caller = split.caller_;
  split.count_rows(*band, rows_written);
  // count_rows has released the mutex by now, and a default one cannot be taken twice by the same
  // thread. Holding it over the caller's check keeps those calls apart. Once stopped_ is set, the
  // caller is not asked again and every later check returns 0.
  MutexLock lock(split.mutex_);
  split.stopped_ = split.stopped_ || is_cancelled(caller) ||
                   (caller.check_fn && !caller.check_fn(&caller, split.rows_written_));
  return !split.stopped_;
}

// Every band that starts clears the error word, so a reason has to be put aside at once.
void SplitDecode::fail(DecInfo& master) {
  const DecodeError error = load_shared(gTOVEKDORV_Error);
  store_shared(master.par_result, 0);
  if (SplitDecode* split = split_of(master)) {
    MutexLock lock(split->mutex_);
    // The first reason wins; later failures leave it alone.
    if (split->error_ == XJPEG_ERROR_NONE) split->error_ = error;
  }
}

DecInfoPtr make_band(DecInfo& master, Rect band, Size size, int32_t sample_size) {
  DecInfoPtr child(
      DORVJ_CreateTemporaryDecInfo(&master, band.x, band.y, band.width, band.height, sample_size));
  if (!child) return nullptr;
  child->band_child = 1;
  child->option &= ~DecOption{XJPEG_OPTION_EXIF_ORIENTATION};  // the survey found it upright
  child->dec_mode = master.dec_mode;
  child->stream_offset = master.stream_offset;
  child->out_width = size.width;
  child->out_height = size.height;
  // The frame stays the master's, while the child's own rectangle is just its band.
  child->band_frame_y = master.band_frame_y;
  child->band_frame_h = master.band_frame_h;
  child->par_worker_slots = master.par_worker_slots;
  if (split_of(master)) child->check_fn = SplitDecode::check;
  // Carries over a cancel that reached the master before this child existed.
  if (is_cancelled(master)) store_shared(child->cancel, XJPEG_CANCELLED);
  return child;
}

uint8_t* band_address(PixelFormat format, uint8_t* out, int32_t width, int32_t row) {
  // Widening row first keeps the whole product out of 32-bit arithmetic.
  return out + ptrdiff_t{row} * width * rgb_pixel_bytes(format);
}

bool decode_band(DecInfo& band, uint8_t* out) {
  const bool decoded = TOVEKDORV_DecodeJPEG(&band, out, band.out_width, band.out_height);
  if (!decoded && band.parent) SplitDecode::fail(*band.parent);
  // A check comes before a strip, so none has counted the last one.
  if (decoded && split_of(band)) split_of(band)->count_rows(band, band.rect_h);
  return decoded;
}

}  // namespace xjpeg
