// Sequential Huffman coding (T.81 F.1.2). Each function returns 1, or 0 when the output failed.
#pragma once

#include "encoder/state.h"

namespace xjpeg::enc {

// Transforms and codes the current iMCU row.
XJPEG_API int __zem_jpeg_enc_compress_data(JEInfo* je, const SampleArray* samples);

// Codes one MCU, after a restart marker when one is due.
XJPEG_API int __zem_jpeg_enc_encode_1mcu_blk(JEInfo* je, int16_t* const* blocks);

// Counts one MCU and writes the marker that is due before it, if any. 0 also for a null argument.
XJPEG_API int __zem_jpeg_write_restart_marker(JEInfo* je, EncWorkState* state);

XJPEG_API int encode_one_block(EncWorkState* state, const int16_t* block, int32_t last_dc,
                               const EncDerivedTbl* dc, const EncDerivedTbl* ac);

// Appends up to 31 bits and writes every completed byte.
XJPEG_API int __zem_jpeg_enc_write_bits(EncWorkState* state, uint32_t code, uint32_t size);

// Completes the last byte with 1-bits and writes it.
XJPEG_API int __zem_jpeg_enc_finish_compression(JEInfo* je);

// Writes the completed bytes that the bit writer still holds, so that a caller can see them.
inline int write_completed_bytes(JEInfo* je) {
  return __zem_jpeg_enc_write_bits(&je->entropy, 0, 0);
}

}  // namespace xjpeg::enc
