// Creation and teardown of the decoder state and of its region maps.
#pragma once

#include <cstdint>
#include <memory>

#include "decoder/state/jpeg_info.h"
#include "xjpeg/api.h"
#include "xjpeg/dec_info.h"

namespace xjpeg {

// A new state with the header parsed up to the first scan, or null. It clears the record's cancel
// word, except in a record that others may already have cancelled: a band or a region decoder.
XJPEG_API JpegInfo* DORVJ_PreInitialize(DecInfo* info, SourceReader* reader, DecodeParam* unused);

// Releases all that the state owns and leaves it as new. The block itself is the caller's to free
// with TOVEKDORV_OsFree. Null is ignored.
XJPEG_API void DORVJ_DeleteDecoderInfo(JpegInfo* ji);

// Releases the state that the record keeps. Returns 1, or 0 for a null record.
XJPEG_API uint32_t DORVJ_DestroyJpegInfo(DecInfo* info);

// A child only borrows the state that its parent keeps; afterwards what it keeps is its own.
void let_go_of_parents_state(DecInfo& info);

// An empty map for one MCU row in every iMCU row of the current scan; null when memory runs out.
XJPEG_API RegionMap* _createEntropyState(JpegInfo* ji);

// Release the maps of the first scan, and of all scans.
XJPEG_API void _deleteEntropyState(JpegInfo* ji);
XJPEG_API void _deleteEntropyStateForProg(JpegInfo* ji);

struct FreeJpegInfo {
  void operator()(JpegInfo* ji) const {
    DORVJ_DeleteDecoderInfo(ji);
    TOVEKDORV_OsFree(ji);
  }
};
using JpegInfoPtr = std::unique_ptr<JpegInfo, FreeJpegInfo>;

// A state that knows its request but nothing of the picture yet; null, with the error word set,
// when memory runs out.
JpegInfoPtr make_jpeg_info(DecInfo& info, SourceReader* reader);

}  // namespace xjpeg
