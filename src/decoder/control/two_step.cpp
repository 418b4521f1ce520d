// The two-step decode: first the size at a sample size, then the pixels.
#include <utility>

#include "decoder/control/rows/controllers.h"
#include "decoder/control/setup/geometry.h"
#include "decoder/control/setup/initialize.h"
#include "decoder/control/setup/request.h"
#include "decoder/control/setup/scan_list.h"
#include "decoder/frontend/dec_record.h"
#include "decoder/frontend/jpeg_info_life.h"
#include "decoder/output/output_stage.h"
#include "pixel/format.h"
#include "platform/error.h"
#include "xjpeg/decode.h"

namespace xjpeg {
namespace {

// Smaller pictures ignore the decode mode.
constexpr Size kSmallestForModes{1024, 1024};

// Only the first step leaves a state that has a reader but no geometry yet.
bool awaits_second_step(const DecInfo& info) {
  const JpegInfo* ji = info.kept_jpeg_info;
  return ji && ji->dec_info == &info && ji->own_input && ji->geometry.target.empty();
}

bool decode_rows(JpegInfo& ji) {
  if (decode_all_rows(ji) != DecodeStatus::kError) return true;
  if (replays_scans(ji)) {
    set_decode_error(XJPEG_ERROR_DECODE_FAILED);
    return false;
  }
  if (is_cancelled(*ji.dec_info) || ji.reader->failed) return false;
  // Half a picture is worth showing, if the file holds no more.
  flush_store(ji);
  const Rect needed = ji.geometry.needed;
  return 2 * (ji.main_buffer.output_scanline - needed.y) >= needed.height;
}

bool decode_sampled(DecInfo& info, JpegInfo& ji, uint8_t* out, int32_t sample_size) {
  if (!ji.frame.size.holds(kSmallestForModes)) {
    info.dec_mode = ji.options.decode_mode = XJPEG_MODE_DEFAULT;
  }
  if (!is_output_format(ji.output.out_format)) {
    set_decode_error(XJPEG_ERROR_DECODE_FAILED);
    return false;
  }
  ji.options.option = info.option;  // the fit and the rotation may be chosen between the steps
  ji.options.partial = ji.options.scan_only = false;
  // The buffer has the size that the first step announced, whatever sample size comes now.
  const Size announced = ji.geometry.request;
  const Size asked = sampled_size(ji.frame.size, sample_size);
  const Size size = announced.holds(asked) ? asked : announced;
  DecodeParam param{.out = out, .out_width = size.width, .out_height = size.height};
  return DORVJ_PostInitialize(&info, &param, &ji) && keep_all_scans(ji) && decode_rows(ji);
}

}  // namespace
}  // namespace xjpeg

int32_t TOVEKDORV_SkiaInitializeJPEG(DecInfo* info, int32_t sample_size) {
  using namespace xjpeg;
  if (!info || !info->io || sample_size <= 0) return 0;
  clear_decode_error();
  Owned<DecodeInput> input = open_image(*info);
  if (!input) return 0;
  JpegInfoPtr ji(DORVJ_PreInitialize(info, &input->reader, nullptr));
  if (!ji) {
    set_decode_error(XJPEG_ERROR_DECODE_FAILED);
    return 0;
  }
  ji->own_input = std::move(input);
  ji->geometry.request = sampled_size(ji->frame.size, sample_size);
  info->image_width = ji->frame.size.width;
  info->image_height = ji->frame.size.height;
  info->out_width = ji->geometry.request.width;
  info->out_height = ji->geometry.request.height;
  DORVJ_DestroyJpegInfo(info);
  info->kept_jpeg_info = ji.release();
  return 1;
}

int32_t TOVEKDORV_SkiaDecodeJPEG(DecInfo* info, uint8_t* out, int32_t sample_size) {
  using namespace xjpeg;
  if (!info || !out || sample_size <= 0 || !awaits_second_step(*info)) return 0;
  const JpegInfoPtr ji(std::exchange(info->kept_jpeg_info, nullptr));
  if (decode_sampled(*info, *ji, out, sample_size)) return 1;
  return is_cancelled(*info) ? XJPEG_CANCELLED : 0;
}

uint32_t xjpeg_get_multiscan_interval(DecInfo* info) { return info->multiscan_interval; }

void xjpeg_set_multiscan_interval(DecInfo* info, uint32_t interval) {
  info->multiscan_interval = interval;
}
