/*
 * Sets up the first pass of a band decode and reads its scans in steps. The first
 * TOVEKDORV_PrepareJPEGIter creates DecInfo::iter_state and the segments; that call and later ones
 * keep scans until a pause, the end or a failure. BandPhase in the pass carries the progress from
 * call to call, so a caller repeats the call while it returns XJPEG_ITER_AGAIN.
 */
#include "decoder/control/bands/prepare.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "decoder/control/bands/segments.h"
#include "decoder/control/bands/slots.h"
#include "decoder/control/region/map_build.h"
#include "decoder/control/setup/initialize.h"
#include "decoder/control/setup/request.h"
#include "decoder/control/setup/scan_list.h"
#include "decoder/frontend/jpeg_info_life.h"
#include "platform/error.h"
#include "xjpeg/bands.h"

namespace xjpeg {
namespace {

// Finding the next scan means reading all of this one, so larger files pause more often.
bool pauses_after(int scans, uint32_t input_size) {
  constexpr uint32_t kMebibyte = 1 << 20;
  const auto among = [scans](std::initializer_list<int> counts) {
    return std::ranges::find(counts, scans) != counts.end();
  };
  // Both limits are exclusive: a file of exactly 4 MiB uses the shortest list. One of 5 MiB pauses
  // after scans 1, 2, 3 and 10.
  if (input_size > 10 * kMebibyte) return among({1, 2, 3, 5, 7, 10});
  if (input_size > 4 * kMebibyte) return among({1, 2, 3, 10});
  return among({1, 4});
}

IterStatus keep_scans_until_pause(JpegInfo& ji) {
  BandPhase& phase = ji.bands.phase;
  if (phase >= BandPhase::kPrepared) return XJPEG_ITER_DONE;
  const bool pauses = ji.frame.progressive() && !ji.geometry.scale.dc_only();
  // The exchange moves a new pass on and yields its old phase, so the first call pauses here
  // before it has kept a scan. The next call finds kKeepingScans and enters the loop. Input that
  // does not pause goes straight on.
  if (std::exchange(phase, BandPhase::kKeepingScans) == BandPhase::kNew && pauses) {
    return XJPEG_ITER_AGAIN;
  }
  ScanWalk walk;
  while ((walk = keep_scan(ji)) == ScanWalk::kMore) {
    // Tested after the scan has been kept, so the next call goes on with the following one. The
    // phase stays at kKeepingScans meanwhile.
    if (pauses && pauses_after(ji.scans.scan_count, ji.reader->size)) return XJPEG_ITER_AGAIN;
  }
  if (walk == ScanWalk::kFailed) return XJPEG_ITER_FAILED;
  phase = BandPhase::kPrepared;
  return XJPEG_ITER_DONE;
}

IterStatus prepare(DecInfo& info, Size size) {
  // Only a record without a pass is set up, so the size counts on the first call alone. The output
  // buffer is null at this stage. The segments are cloned before any scan is kept, as
  // create_segments requires.
  if (!info.iter_state) {
    info.option |= XJPEG_OPTION_MAIN_IMAGE;
    if (!TOVEKDORV_InitJPEGIter(&info, nullptr, size.width, size.height) ||
        !create_segments(*info.iter_state)) {
      return XJPEG_ITER_FAILED;
    }
  }
  JpegInfo& ji = *info.iter_state;
  return is_mappable_sampling(ji.frame) ? keep_scans_until_pause(ji) : XJPEG_ITER_FAILED;
}

}  // namespace

DecodeStatus DORVJ_DecodeImageIterInit(DecInfo* info, SourceReader* reader, DecodeParam* param) {
  // The earlier passes go first, since iter_state is overwritten below without a look at what it
  // holds.
  release_passes(*info);
  info->mid_point_state = XJPEG_MID_POINTS_OFF;  // the record's points are now only read
  JpegInfoPtr ji(DORVJ_Initialize(info, reader, param));
  // On this return JpegInfoPtr frees a pass that was made for scanning only.
  if (!ji || ji->options.scan_only) return DecodeStatus::kError;
  info->iter_state = ji.release();
  return DecodeStatus::kOk;
}

int32_t DORVJ_JPEGDecIterInit(DecInfo* info, SourceReader* reader, uint8_t* out, int32_t width,
                              int32_t height) {
  DecodeParam param{.out = out, .out_width = width, .out_height = height};
  return DORVJ_DecodeImageIterInit(info, reader, &param) == DecodeStatus::kOk;
}

DecodeStatus DORVJ_JPEGDecIterInitProg(JpegInfo* ji) {
  // Starting from XJPEG_ITER_AGAIN makes the loop run at least once; it then passes over each
  // pause.
  IterStatus status = XJPEG_ITER_AGAIN;
  while (status == XJPEG_ITER_AGAIN) status = keep_scans_until_pause(*ji);
  if (status == XJPEG_ITER_DONE) return DecodeStatus::kOk;
  // The slot itself is handed over, so that it is emptied along with the release. The caller's
  // `ji` may be dangling afterwards.
  release_pass(*ji->dec_info, ji->dec_info->iter_state);
  return {};
}

}  // namespace xjpeg

int32_t TOVEKDORV_InitJPEGIter(DecInfo* info, uint8_t* out, int32_t width, int32_t height) {
  using namespace xjpeg;
  clear_decode_error();
  if (!info || !info->io || width <= 0 || height <= 0) return 0;
  return decode_requested_picture(*info, [&](Owned<DecodeInput> input) {
    // Segments and region decodes pass over much of the data with this pass's options.
    const DecOption option = info->option;
    info->option |= XJPEG_OPTION_AC_SKIP_TABLES;
    const bool ready = DORVJ_JPEGDecIterInit(info, &input->reader, out, width, height);
    // Restored on failure too, so the added flag does not stay in the caller's record.
    info->option = option;
    // The pass reads through input->reader and so has to own the input from here on. Moving the
    // owner leaves the DecodeInput where it is, which keeps that pointer valid.
    if (ready) info->iter_state->own_input = std::move(input);
    return ready;
  });
}

IterStatus TOVEKDORV_PrepareJPEGIter(DecInfo* info, int32_t width, int32_t height) {
  using namespace xjpeg;
  if (!info) return XJPEG_ITER_FAILED;
  // Must exist before the work starts, to notice a refused allocation anywhere in it.
  const AllocationWatch watch;
  const IterStatus status = prepare(*info, {width, height});
  if (status != XJPEG_ITER_FAILED) return status;
  // Frees clones that create_segments had already stored, too. With iter_state empty, another call
  // starts from the beginning.
  release_passes(*info);
  if (watch.saw_refusal()) set_decode_error(XJPEG_ERROR_OUT_OF_MEMORY);
  return status;
}
