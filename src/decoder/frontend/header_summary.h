// The quick walks that summarise a JPEG stream without building a decoder state.
#pragma once

#include <cstdint>

#include "decoder/frontend/markers.h"
#include "decoder/state/status.h"
#include "platform/source_reader.h"
#include "xjpeg/api.h"
#include "xjpeg/dec_info.h"

struct FrameSize {
  uint32_t width;
  uint32_t height;
  uint32_t progressive;
};

struct FrameSummary {
  FrameSize size;
  uint32_t restart_interval;
  uint32_t max_h;  // these three are read from sequential frames only
  uint32_t max_v;
  uint32_t components;
};

namespace xjpeg {

// The `mode` to pass to the walks. They also accept 2, which means the same.
inline constexpr uint32_t kWalkMode = 8;

// The first step of every walk that takes a mode: checks it and reads past SOI.
[[nodiscard]] bool begin_walk(SourceReader& reader, uint32_t mode);

// Reads a frame header's payload up to the component count. False unless samples have 8 bits.
[[nodiscard]] bool read_frame_dimensions(SourceReader& reader, uint32_t& width, uint32_t& height);

// The same, and false as well for a side of 0 or above kMaxImageSide.
[[nodiscard]] bool read_frame_size(SourceReader& reader, const Segment& frame, FrameSize& out);

}  // namespace xjpeg

// Walks from the reader's position to the first SOS. The caller clears `out`.
XJPEG_API xjpeg::DecodeStatus DORVJ_SimpleParser(SourceReader* reader, uint32_t mode,
                                                 FrameSummary* out);

// Walks on to EOI and returns the input offset behind it, or the value of DecodeStatus::kError.
XJPEG_API int32_t DORVJ_EOIParser(SourceReader* reader, uint32_t mode, FrameSize* out);

// The two walks from header->start_offset, filling `header`. The first returns 1 and the second the
// offset behind EOI; both return 0 on failure.
XJPEG_API uint32_t DORVJ_GetHInfo(IoRecord* io, HeaderInfo* header);
XJPEG_API int32_t DORVJ_GetEOIOffset(IoRecord* io, HeaderInfo* header);

// Whether the reader stands at SOI. Fewer than 8 bytes set the error code.
XJPEG_API ImageType DORV_GetImageType(DecInfo* info, SourceReader* reader);

// The same test, then the summary into `header` (unless null) and the image size into `info`.
// Return 1 or 0; the two are alike.
XJPEG_API uint32_t DORV_Parse(DecInfo* info, SourceReader* reader, HeaderInfo* header);
XJPEG_API uint32_t DORV_ParseJPEGOffset(DecInfo* info, SourceReader* reader, HeaderInfo* header);
