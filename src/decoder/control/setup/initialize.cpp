/*
 * Takes a decoder state from its parsed header to a pass that is ready to run.
 * DORVJ_PostInitialize plans the geometry, builds the output stage and first scan through
 * DORVJ_StartDecompression, then places the output and reports sizes. The order matters, because
 * later steps read the geometry stored in the state.
 */
#include "decoder/control/setup/initialize.h"

#include "decoder/control/setup/geometry.h"
#include "decoder/control/setup/scan_setup.h"
#include "decoder/frontend/jpeg_info_life.h"
#include "decoder/output/output_stage.h"
#include "xjpeg/os.h"

namespace xjpeg {
namespace {

constexpr int kWidestMapInterval = 16;

// Map columns fall on restart markers where they can.
int choose_map_interval(const ScanInfo& scan) {
  const int restarts = scan.header.restart_interval;
  if (restarts == 0 || restarts == scan.mcus.width) return kWidestMapInterval;
  // An interval of 24 MCUs gives 8, so every map column that is a multiple of 24 is also a restart
  // point; an interval of 10 is used as it is.
  return restarts <= kWidestMapInterval ? restarts : DORVJ_GetGCD(restarts, kWidestMapInterval);
}

bool build_output_stage(JpegInfo& ji) {
  if (ji.options.scan_only) return ji.frame.color_space != JpegColorSpace::kUndetermined;
  return is_output_format(ji.output.out_format) && choose_row_converter(ji) &&
         DORVJ_InitUpsampler(&ji) == DecodeStatus::kOk;
}

}  // namespace

JpegInfo* DORVJ_Initialize(DecInfo* info, SourceReader* reader, DecodeParam* param) {
  info->out_width = param->out_width;
  JpegInfoPtr ji(DORVJ_PreInitialize(info, reader, param));
  // The smart pointer frees the state on failure; release hands it to the caller on success.
  return ji && DORVJ_PostInitialize(info, param, ji.get()) ? ji.release() : nullptr;
}

JpegInfo* DORVJ_PostInitialize(DecInfo* info, DecodeParam* param, JpegInfo* ji) {
  const auto geometry = plan_geometry(*ji, {param->out_width, param->out_height});
  if (!geometry) return nullptr;
  ji->geometry = *geometry;
  if (DORVJ_StartDecompression(ji) != DecodeStatus::kOk) return nullptr;
  if (ji->region.role != RegionRole::kChild)
    ji->region.map_interval = choose_map_interval(ji->scan);
  if (param->out && !ji->options.scan_only) place_output(*ji, plan_placement(*ji, param->out));

  const Frame& frame = ji->frame;
  info->image_width = param->image_width = frame.size.width;
  info->image_height = param->image_height = frame.size.height;
  info->out_width = geometry->target.width;
  info->out_height = geometry->target.height;
  // True, for example, when the first scan of a sequential three-component frame holds one
  // component.
  info->multi_scan = !frame.progressive() && ji->scan.header.comps_in_scan < frame.num_components;
  if (frame.progressive()) info->mid_point_state = XJPEG_MID_POINTS_OFF;
  return ji;
}

DecodeStatus DORVJ_StartDecompression(JpegInfo* ji) {
  if (build_output_stage(*ji) && DORVJ_InitDecBeforeScan(ji) == DecodeStatus::kOk) {
    return DecodeStatus::kOk;
  }
  DORVJ_DeleteDecoderInfo(ji);
  return DecodeStatus::kError;
}

int32_t DORVJ_GetGCD(int32_t a, int32_t b) {
  const auto divisor = static_cast<uint32_t>(GCD(a, b));
  return static_cast<int32_t>(divisor > INT32_MAX ? 0 - divisor : divisor);
}

}  // namespace xjpeg
