// The output stage as decode control sees it: strips of samples in, pixels in the caller's buffer
// out. It upsamples, converts colour, resamples, rotates and stores.
#pragma once

#include <cstdint>

#include "decoder/state/jpeg_info.h"
#include "decoder/state/status.h"
#include "xjpeg/api.h"

namespace xjpeg {

// Whether the stage can store this format. It can do so from every colour space at every size.
bool is_output_format(PixelFormat format);

// Chooses the row converter for the frame's colour space, the geometry and the decode mode. A
// rectangle is resampled exactly as the whole picture is. False for an undetermined colour space.
bool choose_row_converter(JpegInfo& ji);

// Sets the stage up, once per pass, after choose_row_converter. From the frame, the options, the
// geometry and output.out_format it settles all of MainBuffer except the contents of the multiplier
// tables and the three row counters, allocates every buffer of the stage, and sets the row limit to
// the height of OutputGeometry::wanted. A region child of a progressive frame gets
// DORVJ_DoIdct_4x4_Prog at 1/2; below 1/8 every component gets DORVJ_DoIdct_1x1 and `onepass` is
// off. kError when memory runs out or a sampling factor does not divide the largest.
XJPEG_API DecodeStatus DORVJ_InitUpsampler(JpegInfo* ji);

// Fills the multiplier table of each component from its quantisers, in the form its kernel reads.
void build_multiplier_tables(JpegInfo& ji);

// Where the rows go. Coordinates are those of the buffer, so after the rotation.
struct Placement {
  uint8_t* buffer = nullptr;
  Size buffer_size;  // gives the planes and their strides
  // The area of the buffer that is filled as one picture. It is as wide, before the rotation, as
  // OutputGeometry::wanted, but may have more rows or fewer. Subsampled chroma comes from its even
  // rows and columns.
  Rect picture;
  int32_t next_row = 0;  // the row of that picture, before the rotation, that is written next
  int chroma_phase = 0;  // 1 takes chroma from the odd rows instead, where rows are paired
};

// May be called again whenever the stage has paused.
void place_output(JpegInfo& ji, const Placement& placement);

// Takes rows of the strip from MainBuffer::output_scanline on, advancing it and *out_row_ctr by
// each, until the strip is used up, the counter reaches `out_rows_avail` (a writer that takes two
// rows at once may exceed it by one) or OutputState::rows_written reaches the row limit short of
// the wanted height. The limit is exact: a source row that has more output rows to give is not yet
// counted, and the next call goes on with it. Whatever rows_written counts is in the buffer once
// the limit is reached. Rows outside OutputGeometry::needed are taken without being read, and a
// pass may begin at any strip at or above it. `out_rows` is not read.
XJPEG_API void DORVJ_SetupUpsample(JpegInfo* ji, uint8_t** out_rows, uint32_t* out_row_ctr,
                                   uint32_t out_rows_avail);

// Moves the rows that a turned picture has gathered into the buffer. The stage does so at the row
// limit; this is for a pass that ends short of it and is still to be shown.
void flush_store(JpegInfo& ji);

// Takes rows as DORVJ_SetupUpsample does, but neither reads nor writes any.
XJPEG_API void DORVJ_SkipRowUpsample(JpegInfo* ji, uint8_t** out_rows, uint32_t* out_row_ctr,
                                     uint32_t out_rows_avail);

// `rows` row pointers into one block of samples of value 128, the rows a multiple of 32 bytes
// apart; see SampleArray. *align, when given, receives 0. Null when memory runs out.
XJPEG_API SampleRows DORVJ_AllocSampleArry(JpegInfo* ji, uint32_t width, uint32_t rows,
                                           int32_t* align);

}  // namespace xjpeg
