#include "decoder/control/decode_image.h"

#include "decoder/control/parallel/band_pool.h"
#include "decoder/control/parallel/chunk_decode.h"
#include "decoder/control/parallel/hand_over.h"
#include "decoder/control/region/map_build.h"
#include "decoder/control/region/region_child.h"
#include "decoder/control/rows/controllers.h"
#include "decoder/control/rows/mid_point.h"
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
  if (ji) return from_map || keep_all_scans(*ji) ? std::move(ji) : nullptr;
  // A pass from the map names no reason for a failed set-up, but for memory, which it has named
  // itself; one that reads the header does.
  if (!from_map) set_decode_error(XJPEG_ERROR_DECODE_FAILED);
  return nullptr;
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

// The rectangle decoders take no scan of DC terms alone at 1/8 and below, and a progressive frame
// begins with one, so such a rectangle fails. A tile from the map is not a rectangle here.
bool is_dc_scan_rectangle(const JpegInfo& ji) {
  return ji.options.partial && ji.region.role != RegionRole::kChild &&
         ji.geometry.scale.dc_only() && ji.scan.header.Se == 0;
}

DecodeStatus decode_progressive_rows(JpegInfo& ji) {
  if (is_dc_scan_rectangle(ji)) return DecodeStatus::kError;
  const DecodeStatus status = decode_all_rows(ji);
  // Callers know a cancelled preview of a progressive frame by this code.
  if (status == DecodeStatus::kError && !replays_scans(ji) && is_cancelled(*ji.dec_info)) {
    set_decode_error(XJPEG_ERROR_OUT_OF_MEMORY);
  }
  return status;
}

}  // namespace

// Despite its name, which callers know it by, this is the plain loop of one thread over the rows.
DecodeStatus DORVJ_Decode_Dualcore_1to1(DecInfo*, DecodeParam*, JpegInfo* ji, int32_t end_row) {
  return drive_rows(*ji, choose_controller(*ji), end_row);
}

DecodeStatus DORVJ_Decode_Dualcore_Nto1(DecInfo*, DecodeParam*, JpegInfo* ji, int32_t end_row,
                                        int32_t scale_code) {
  if (ji->frame.progressive()) return DecodeStatus::kError;
  return drive_rows(*ji, scale_code ? DORVJ_ProcessData_resize : DORVJ_ProcessDataPartial, end_row);
}

DecodeStatus DORVJ_DecodeImage(DecInfo* info, SourceReader* reader, DecodeParam* param) {
  const JpegInfoPtr ji = param->out ? begin_pass(info, reader, param) : nullptr;
  if (!ji) return DecodeStatus::kError;
  const DecodeStatus status =
      ji->frame.progressive() ? decode_progressive_rows(*ji) : decode_sequential_rows(param, *ji);
  return ok_if(status != DecodeStatus::kError);
}

int32_t DORVJ_DecodeFrame(DecInfo* info, SourceReader* reader, uint8_t* out, int32_t width,
                          int32_t height) {
  DecodeParam param{.out = out, .out_width = width, .out_height = height};
  return DORVJ_DecodeImage(info, reader, &param) == DecodeStatus::kOk;
}

namespace {

bool decode_jpeg(DecInfo* info, uint8_t* out, int32_t width, int32_t height) {
  const auto decode = [&](Owned<DecodeInput> input) {
    begin_mid_points(*info);  // anew after a thumbnail that has failed
    return input && DORVJ_DecodeFrame(info, &input->reader, out, width, height);
  };
  if (!wants_region_map(*info)) return decode_requested_picture(*info, decode);
  if (!info->region_map_cell && !DORVJ_CreateRegionMap(info, out, width, height)) return false;
  const bool decoded = decode(open_image(*info));
  // The whole picture from the record's own map spends a cancel as a tile does.
  if (has_region_map(*info) && !lender_of(*info)) clear_cancel(*info);
  return decoded;
}

}  // namespace
}  // namespace xjpeg

int32_t TOVEKDORV_DecodeJPEG(DecInfo* info, uint8_t* out, int32_t width, int32_t height) {
  using namespace xjpeg;
  clear_decode_error();
  // A request without its record, input, buffer or size is refused without a code, as callers
  // have always seen it; so are damaged data and a stop once the rows have begun.
  if (!info || !info->io || !out || width <= 0 || height <= 0) return 0;
  const AllocationWatch watch;
  if (decode_jpeg(info, out, width, height)) return 1;
  if (watch.saw_refusal()) set_decode_error(XJPEG_ERROR_OUT_OF_MEMORY);
  return 0;
}
