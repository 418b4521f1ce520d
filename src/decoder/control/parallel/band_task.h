// What a thread is told about its band, and the thread bodies that decode a band of their own.
#pragma once

#include <cstdint>

#include "xjpeg/api.h"
#include "xjpeg/dec_info.h"

struct BandTask {
  DecInfo* dec_info;  // the band's own record; the master where bands come from its job table
  uint8_t* out;
  int32_t x;  // the band, in output pixels
  int32_t y;
  int32_t width;
  int32_t height;
  int32_t sample_size;
  int32_t dec_x;  // the same again; where bands come from a job table, the whole picture
  int32_t dec_y;
  int32_t dec_width;
  int32_t dec_height;
  int32_t index;  // of the job or the thread
};

namespace xjpeg {

// Fills the block, or logs which of the three pointers is null.
XJPEG_API void set_parameter(BandTask* block, DecInfo* info, uint8_t* out, int32_t x, int32_t y,
                             int32_t width, int32_t height, int32_t sample_size, int32_t index);

// The thread bodies return 0 and log a block that they cannot use. A band that fails clears
// DecInfo::par_result of its parent.

// Decode the block's record at that record's output size. The second also logs a failure.
XJPEG_API int32_t decode_jpeg(BandTask* block);
XJPEG_API int32_t decode_jpeg2(BandTask* block);

// Decodes the record's region jobs until none is left. Where the block gives no size for the whole
// picture, it is the record's output size divided by the sample size.
XJPEG_API int32_t decode_jpeg_greedy(BandTask* block);

}  // namespace xjpeg
