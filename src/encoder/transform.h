// From samples to quantised coefficients.
#pragma once

#include "encoder/state.h"

namespace xjpeg::enc {

struct DctParams {
  uint32_t start_row;
  uint32_t start_column;  // in samples; moves past the blocks done
  uint32_t num_blocks;
  int16_t* workspace;  // not used: the blocks are worked on where they end up
};

// Level-shifts, transforms and quantises a horizontal run of blocks into `coefficients`. The
// divisors carry all that is needed of the table, so `quant_table` is not read.
XJPEG_API void __zem_jpeg_enc_do_forward_dct(const uint32_t* quant_table, const uint16_t* divisors,
                                             const uint8_t* const* rows, int16_t* coefficients,
                                             DctParams* params);

// Does that for the current iMCU row of every component, into the record's coefficient rows, and
// adds the dummy blocks that complete the MCUs at the right and bottom edges.
void transform_imcu_row(JEInfo& je, const SampleArray* samples);

// The single steps in plain C++, for callers. The two transforms are not the encoder's own; see
// kernels/encode/forward_dct.h.
XJPEG_API void convsamp(const uint8_t* const* rows, uint32_t start_column, int16_t* workspace);
XJPEG_API void quantize(int16_t* coefficients, const uint16_t* divisors, const int16_t* workspace);
XJPEG_API void xjpeg_fdct_islow(int16_t* block);
XJPEG_API void xjpeg_fdct_ifast(int16_t* block);

}  // namespace xjpeg::enc
