// Below 1/8 a sample stands for several blocks, and is the mean of their DC terms.
#pragma once

#include <cstdint>

#include "decoder/control/rows/mcu_walk.h"
#include "decoder/state/jpeg_info.h"
#include "xjpeg/api.h"

namespace xjpeg {

enum class Pooling {
  kByPlace,     // the square of blocks that lies under the sample
  kByPosition,  // at 1/16: the blocks at the same position in a square of four MCUs
};

// Adds the block in column `col` of the frame and row `row` of the current iMCU row, by place.
void add_to_pool(JpegInfo& ji, int component, int col, int row, int dc);

// Turns the sums of the strip that the current iMCU row belongs to into samples, and clears them.
void drain_pool(JpegInfo& ji, SampleRows* lists, Pooling pooling);

// Whether the current iMCU row is the last of its strip.
bool ends_strip(const JpegInfo& ji);

// Decodes all iMCU rows of a strip of a sequential frame, and stays on the last.
DecodeStatus pool_strip(JpegInfo& ji, SampleRows* lists, const McuDecoders& decoders,
                        Pooling pooling);

// The base-2 logarithm of the magnitude of `n` read as a signed word, rounded down; -1 for 0.
XJPEG_API int32_t DORVJ_LOGN(uint32_t n);

}  // namespace xjpeg
