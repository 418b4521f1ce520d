// The samples between the inverse DCT and the output stage: one strip of the scaled picture.
//
// A strip is a row of cells. A cell is one iMCU, or below 1/8 a square of Scale::pooled_blocks()
// iMCUs each way, and it becomes max_h_samp x max_v_samp times Scale::block_samples() pixels.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "decoder/state/frame.h"
#include "platform/memory.h"

namespace xjpeg {

// Turns one block into samples at out_rows[r][out_col + c].
using IdctFn = void (*)(const uint8_t* range_limit, const void* idct_table, const int16_t* coef,
                        uint8_t* const* out_rows, uint32_t out_col);

// Room for a component's multipliers in the form that any kernel reads.
struct alignas(kVectorBytes) MultiplierTable {
  union {
    int16_t narrow[kBlockSize];
    int32_t wide[kBlockSize];
  };
};

// How the blocks of one component become samples.
struct BlockTransform {
  IdctFn idct = nullptr;
  const uint8_t* range_limit = nullptr;  // as the kernel takes it, centred on 128
  const MultiplierTable* multipliers = nullptr;
  int dct_h_scaled = 0;  // samples that the kernel writes across
  int dct_v_scaled = 0;  // and down
};

using SampleRows = uint8_t**;

// Releases an array of DORVJ_AllocSampleArry.
struct FreeSampleArray {
  void operator()(SampleRows rows) const {
    DORV_FakeFree(rows[0]);
    DORV_FakeFree(rows);
  }
};
using SampleArray = std::unique_ptr<uint8_t*[], FreeSampleArray>;

struct MainBuffer {
  // The cells that hold OutputGeometry::needed. Column 0 of every component's rows is the left edge
  // of the first, which lies at column `origin_x` of the scaled picture.
  int first_cell = 0;
  int cell_count = 0;
  int origin_x = 0;
  int strip_height = 0;  // rows of the scaled picture in a strip

  std::array<BlockTransform, kMaxComponents> transform;
  VectorBuffer<MultiplierTable> multipliers;  // one for each component
  // Component c has v_samp * dct_v_scaled rows of cell_count * h_samp * dct_h_scaled samples.
  std::array<SampleArray, kMaxComponents> buffer;

  // Rows of the scaled picture: the strip holds [first_row, end_row), and the output stage is done
  // with all rows above `output_scanline`.
  int first_row = 0;
  int end_row = 0;
  int output_scanline = 0;

  // The samples are those of a strip for which no scan had data, as are all strips below it.
  bool blank = false;

  bool empty() const { return output_scanline >= end_row; }
};

}  // namespace xjpeg
