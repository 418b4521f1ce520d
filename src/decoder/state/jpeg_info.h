// The state of one decode pass. Callers see only the pointer.
#pragma once

#include <array>
#include <cstdint>

#include "decoder/state/band_state.h"
#include "decoder/state/coefficients.h"
#include "decoder/state/decode_input.h"
#include "decoder/state/dual_state.h"
#include "decoder/state/entropy_state.h"
#include "decoder/state/frame.h"
#include "decoder/state/main_buffer.h"
#include "decoder/state/marker_state.h"
#include "decoder/state/output_geometry.h"
#include "decoder/state/output_state.h"
#include "decoder/state/region_map.h"
#include "decoder/state/scan_info.h"
#include "platform/memory.h"

struct DecInfo;

// The caller's buffer and its size, as one frame decode gets them.
struct DecodeParam {
  int32_t image_width = 0;  // filled in by the decode
  int32_t image_height = 0;
  uint8_t* out = nullptr;
  int32_t out_width = 0;
  int32_t out_height = 0;
};

namespace xjpeg {

// Each of kMaxScans scans can bring a table for each of four components.
inline constexpr int kMaxDerivedTables = kMaxScans * kMaxComponents;

// The scans of the frame that this pass decodes, in file order.
struct ScanList {
  std::array<Owned<ScanInfo>, kMaxScans> scan_info;
  int scan_count = 0;
  std::array<Owned<DerivedTbl>, kMaxDerivedTables> dtbl_list;  // empty in a region child
  int dtbl_count = 0;
};

// The request, as it stood in the DecInfo when the pass began.
struct PassOptions {
  uint32_t option = 0;
  int32_t decode_mode = 0;
  bool partial = false;
  bool scan_only = false;  // builds the region map and writes no pixels
  bool no_output = false;  // walks the picture for its resume points and writes no pixels
};

}  // namespace xjpeg

struct JpegInfo {
  DecInfo* dec_info = nullptr;
  SourceReader* reader = nullptr;
  xjpeg::Owned<xjpeg::DecodeInput> own_input;  // holds `reader` in a pass that outlives a call
  xjpeg::PassOptions options;
  void (*before_strip)(JpegInfo*) = nullptr;  // may move the pass on to another iMCU row

  xjpeg::Frame frame;
  xjpeg::MarkerState marker_state;
  xjpeg::ScanList scans;
  xjpeg::RegionState region;

  xjpeg::ScanInfo scan;  // the one being decoded
  xjpeg::EntropyState entropy;
  xjpeg::iMcuState imcu;
  xjpeg::DualState dual;

  xjpeg::OutputGeometry geometry;
  xjpeg::MainBuffer main_buffer;
  xjpeg::OutputState output;
  xjpeg::BandState bands;
};
