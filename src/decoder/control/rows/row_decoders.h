// The iMCU-row decoders for the whole width of a frame that needs no coefficients kept: a
// sequential one, or at 1/8 the first scan of a progressive one.
//
// Each returns kRowDone, or kBadData when the input fails too far from the bottom. The two
// dispatchers also move on to the next iMCU row, and return kEnd after the last.
#pragma once

#include <cstdint>

#include "decoder/control/rows/mcu_walk.h"
#include "xjpeg/api.h"

namespace xjpeg {

// The dispatchers: full size, and every reduced scale.
XJPEG_API IMcuRowDecoder DORVJ_DecodeSingleiMcu;
XJPEG_API IMcuRowDecoder DORVJ_DecodeSingleiMcu_resize;

// 1/2 and 1/4 with OutputGeometry::onepass, and without.
XJPEG_API IMcuRowDecoder DORVJ_DecompressOnepass;
XJPEG_API IMcuRowDecoder DORVJ_DecodeSingleiMcuResize2to1;
XJPEG_API IMcuRowDecoder DORVJ_DecodeSingleiMcuResize4to1;

// 1/8: for any sampling, and under the names of the common ones.
XJPEG_API IMcuRowDecoder DORVJ_DecodeSingleiMcuResize8to1;
XJPEG_API IMcuRowDecoder DORVJ_DecodeSingleiMcuResize8to1_YUV420;
XJPEG_API IMcuRowDecoder DORVJ_DecodeSingleiMcuResize8to1_YUV422H2V1;
XJPEG_API IMcuRowDecoder DORVJ_DecodeSingleiMcuResize8to1_YUV444;

// Below 1/8, a whole strip at a time: for any sampling, and at 1/16 for the common ones.
XJPEG_API IMcuRowDecoder DORVJ_DecodeSingleiMcuResizeMore16;
XJPEG_API IMcuRowDecoder DORVJ_DecodeSingleiMcuResize16_YUV420;
XJPEG_API IMcuRowDecoder DORVJ_DecodeSingleiMcuResize16_YUV422H2V1;
XJPEG_API IMcuRowDecoder DORVJ_DecodeSingleiMcuResize16_YUV444;

// The kernels of the reduced scales. That of 3/8 is null: only the output stage installs it.
XJPEG_API IdctFn DORVJ_GetDctMethod2to1();
XJPEG_API IdctFn DORVJ_GetDctMethod4to1();
XJPEG_API IdctFn DORVJ_GetDctMethod8to1();
XJPEG_API IdctFn DORVJ_GetDctMethod8to3();

// Places in a table of reduced kernels: the first, and `index` kept inside the table.
XJPEG_API int32_t DORVJ_GetDctMethodIndexFirst();
XJPEG_API int32_t DORVJ_GetDctMethodIndex(int32_t index);

// A row decoder that is told its MCU decoder. The other arguments restate the scale, which the pass
// knows already, and are not read.
using GenericRowDecoder = DecodeStatus(JpegInfo* ji, SampleRows* lists, McuDecodeFn mcu,
                                       McuDecodeFn first_mcu, int32_t (*get_index)(),
                                       IdctFn (*get_idct)(), int32_t block_size,
                                       int32_t scaled_size, int32_t rows_per_mcu_row,
                                       int32_t block_step, int32_t column_mask,
                                       int32_t clear_bytes);

// Begins the definition of one, whose body sees `ji`, `lists` and `mcu`.
#define XJPEG_GENERIC_ROW_DECODER(name)                                                           \
  DecodeStatus name(JpegInfo* ji, SampleRows* lists, McuDecodeFn mcu, McuDecodeFn, int32_t (*)(), \
                    IdctFn (*)(), int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)

inline DecodeStatus run_generic(GenericRowDecoder decode, JpegInfo* ji, SampleRows* lists,
                                McuDecodeFn mcu) {
  return decode(ji, lists, mcu, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, 0);
}

// 3/8, and 1/8 of a progressive frame.
XJPEG_API GenericRowDecoder DORVJ_DecodeSingleiMcuResizeNto1;

// The MCU decoder that keeps what the pass's scale needs of a sequential scan.
McuDecodeFn scaled_mcu_decoder(const JpegInfo& ji);

// With OutputGeometry::onepass the right and bottom edges get all their coefficients, since the
// padding beyond them often makes a sharp step.
McuDecoders onepass_decoders(const JpegInfo& ji, McuDecodeFn scaled);

}  // namespace xjpeg
