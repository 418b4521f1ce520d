// The passes of a progressive encode. The first one transforms the picture into the record's
// coefficient rows. Every scan then takes two passes over those: one counts its symbols, the next
// writes them with the best tables for those counts. The first pass is also the first scan's count.
#pragma once

#include "encoder/state.h"

namespace xjpeg::enc {

// Makes a new record ready for the first pass. False when memory runs out.
bool start_progression(JEInfo* je);

// Runs all passes after the first. False when the output failed.
bool run_remaining_passes(JEInfo* je);

// One iMCU row of the first pass, and of any pass. They return 1, or 0 when the output failed.
XJPEG_API int __zem_jpeg_enc_compress_first_pass(JEInfo* je, const SampleArray* samples);
XJPEG_API int __zem_jpeg_enc_compress_output(JEInfo* je, const SampleArray* unused);

// Declares the first pass the current one.
XJPEG_API void xjpeg_init_c_master_control(JEInfo* je);

// End the current pass, and begin the next, with its headers if it writes.
XJPEG_API void xjpeg_finish_pass_master(JEInfo* je);
XJPEG_API void xjpeg_prepare_for_pass(JEInfo* je);

// DQT and SOF2; and DHT, the first scan's DRI, and SOS.
XJPEG_API void xjpeg_write_frame_header(JEInfo* je);
XJPEG_API void xjpeg_wirte_scan_header(JEInfo* je);

// Frees the coefficient rows and the coder ahead of the rest of the record.
XJPEG_API void xjpeg_enc_release_prog_info(JEInfo* je);

// The first multiple of the second argument that is not below the first.
XJPEG_API int32_t xjpeg_round_up(int32_t value, int32_t multiple);
XJPEG_API uint32_t xjpeg_round_up_pow2(uint32_t value, uint32_t power_of_two);

}  // namespace xjpeg::enc
