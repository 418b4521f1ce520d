// Builds the region map: one pass over all the entropy-coded data that makes no pixels.
#pragma once

#include <cstdint>

#include "decoder/control/rows/controllers.h"
#include "decoder/state/jpeg_info.h"
#include "xjpeg/api.h"
#include "xjpeg/dec_info.h"

namespace xjpeg {

// The region decoder and the band decoder refuse frames with a sampling factor of 4.
inline bool is_mappable_sampling(const Frame& frame) {
  return frame.max_h_samp < kMaxSampling && frame.max_v_samp < kMaxSampling;
}

// Makes the record's one attempt at a map. Returns 1 when it is built; the other arguments are not
// read.
XJPEG_API int32_t DORVJ_CreateRegionMap(DecInfo* info, uint8_t* out, int32_t width, int32_t height);

// Opens the input and runs DORVJ_ScanImage. Returns 1 or 0.
XJPEG_API int32_t DORVJ_ScanJPEG4Region(DecInfo* info, uint8_t* out, int32_t width, int32_t height);

// Walks the picture and, on kOk, leaves the state with its maps in DecInfo::kept_jpeg_info.
XJPEG_API DecodeStatus DORVJ_ScanImage(DecInfo* info, SourceReader* reader, DecodeParam* param);

// What a pass over a sequential scan records.
enum ScanMode : uint32_t { kRecordMap = 0, kRecordDc = 1 };

// One iMCU row of a sequential frame, with the progress check and without. *rows receives 1. With
// `no_valid` nothing is added to the map, and kRecordDc requires that.
XJPEG_API DecodeStatus DORVJ_ProcessDataScan(JpegInfo* ji, uint32_t* rows, uint32_t no_valid,
                                             uint32_t mode);
XJPEG_API DecodeStatus DORVJ_RegionDecodeSingleiMcuScan(JpegInfo* ji, SampleRows* lists,
                                                        uint32_t no_valid, uint32_t mode);

// One iMCU row of a progressive frame, with the progress check. It reports no rows.
XJPEG_API RowController DORVJ_ProgProcessDataScan;

// Gives every kept scan its empty maps, which decoding then fills. False when memory runs out.
bool create_region_maps(JpegInfo& ji);

// Walks the iMCU rows that are left, or those of them above `end_row`, for the map's sake.
DecodeStatus finish_region_maps(JpegInfo& ji, int end_row = INT32_MAX);

// Turns a pass whose maps are complete into their owner: it lets go of the input and of all buffers
// that only decoding needs.
void become_map_owner(JpegInfo& ji);

// Whether the record holds a complete map, its own or its parent's.
bool has_region_map(const DecInfo& info);

}  // namespace xjpeg
