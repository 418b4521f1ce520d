#include "decoder/control/decode_image.h"

#include "decoder/control/parallel/band_pool.h"
#include "decoder/control/parallel/chunk_decode.h"
#include "decoder/control/parallel/hand_over.h"
#include "decoder/control/region/map_build.h"
#include "decoder/control/region/region_child.h"
#include "decoder/control/rows/controllers.h"
#include "decoder/control/setup/initialize.h"
#include "decoder/control/setup/request.h"
#include "decoder/control/setup/scan_list.h"
#include "decoder/frontend/dec_record.h"
#include "decoder/frontend/jpeg_info_life.h"
#include "platform/error.h"
#include "xjpeg/decode.h"

namespace xjpeg {
namespace {

bool wants_region_map(const DecInfo& info) { return info.option & XJPEG_OPTION_REGION_MAP; }

// A pass with all its scans, ready for its first row; or null.
JpegInfoPtr begin_pass(DecInfo* info, SourceReader* reader, DecodeParam* param) {
  const bool from_map = wants_region_map(*info);
  JpegInfoPtr ji((from_map ? DORVJ_GetJpegRegionInfo : DORVJ_Initialize)(info, reader, param));
  if (!ji) {
    set_decode_error(XJPEG_ERROR_DECODE_FAILED);
    return nullptr;
  }
  return from_map || keep_all_scans(*ji) ? std::move(ji) : nullptr;
}

DecodeStatus decode_sequential_rows(DecodeParam* param, JpegInfo& ji) {
  const int scale_code = ji.geometry.scale.scale_code;
  const int end_row = ji.geometry.scaled.height;
  if (ji.dec_info->peer_block.role) ji.before_strip = meet_other_thread;
  if (ji.dec_info->par_resume) ji.before_strip = processMidPoint;
  if (gains_from_chunks(ji))
    return DORVJ_Decode_Dualcore_8to1_NoWait(ji.dec_info, param, &ji, end_row);
  if (scale_code == kFullScale) return DORVJ_Decode_Dualcore_1to1(ji.dec_info, param, &ji, end_row);
  return DORVJ_Decode_Dualcore_Nto1(ji.dec_info, param, &ji, end_row, scale_code);
}

}  // namespace

DecodeStatus DORVJ_Decode_Dualcore_1to1(DecInfo*, DecodeParam*, JpegInfo* ji, int32_t end_row) {
  return drive_rows(*ji, choose_controller(*ji), end_row);
}

DecodeStatus DORVJ_Decode_Dualcore_Nto1(DecInfo*, DecodeParam*, JpegInfo* ji, int32_t end_row,
                                        int32_t scale_code) {
  if (ji->frame.progressive()) return DecodeStatus::kError;
  return drive_rows(*ji, scale_code ? DORVJ_ProcessData_resize : DORVJ_ProcessDataPartial, end_row);
}

// The replay of a whole picture is stopped only by the progress check.
DecodeStatus decode_progressive_rows(JpegInfo& ji) {
  RowController* controller = choose_controller(ji);
  const bool tested =
      controller == DORVJ_ProcessData_resize || ji.region.role == RegionRole::kChild;
  return drive_rows(ji, controller, INT32_MAX, tested ? CancelWord::kTested : CancelWord::kIgnored);
}

DecodeStatus DORVJ_DecodeImage(DecInfo* info, SourceReader* reader, DecodeParam* param) {
  const JpegInfoPtr ji = param->out ? begin_pass(info, reader, param) : nullptr;
  if (!ji) return DecodeStatus::kError;
  if (!ji->frame.progressive())
    return ok_if(decode_sequential_rows(param, *ji) != DecodeStatus::kError);

  if (decode_progressive_rows(*ji) != DecodeStatus::kError) return DecodeStatus::kOk;
  // Callers know a cancelled preview of a progressive frame by this code.
  if (choose_controller(*ji) == DORVJ_ProcessData_resize && is_cancelled(*info)) {
    set_decode_error(XJPEG_ERROR_OUT_OF_MEMORY);
  }
  return DecodeStatus::kError;
}

int32_t DORVJ_DecodeFrame(DecInfo* info, SourceReader* reader, uint8_t* out, int32_t width,
                          int32_t height) {
  DecodeParam param{.out = out, .out_width = width, .out_height = height};
  return DORVJ_DecodeImage(info, reader, &param) == DecodeStatus::kOk;
}

}  // namespace xjpeg

int32_t TOVEKDORV_DecodeJPEG(DecInfo* info, uint8_t* out, int32_t width, int32_t height) {
  using namespace xjpeg;
  clear_decode_error();
  if (!info || !info->io || !out || width <= 0 || height <= 0) return 0;
  info->mid_point_state = XJPEG_MID_POINTS_RECORDING;
  info->mid_point_index = 0;

  const auto decode = [&](Owned<DecodeInput> input) {
    return input && DORVJ_DecodeFrame(info, &input->reader, out, width, height);
  };
  if (!wants_region_map(*info)) return decode_requested_picture(*info, decode);
  if (!info->region_map_cell && !DORVJ_CreateRegionMap(info, out, width, height)) return 0;
  return decode(open_image(*info));
}
