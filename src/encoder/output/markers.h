// Everything in a JPEG stream that is not entropy-coded data (T.81 annex B). The writers keep their
// own room; a failure shows in the destination.
#pragma once

#include "encoder/state.h"

namespace xjpeg::enc {

// SOI and the JFIF segment.
void write_file_header(JEInfo* je);

// DRI, unless there are no restart markers.
void write_restart_interval(JEInfo* je);

// All that precedes the data of a baseline stream. Returns 1, or 0 when the output failed.
XJPEG_API int __zem_jpeg_enc_make_header(JEInfo* je);

// Complete the last byte, with or without EOI after it, and hand everything on. Results as above.
XJPEG_API int __zem_jpeg_enc_make_end_mark(JEInfo* je);
XJPEG_API int __zem_jpeg_enc_make_without_end_mark(JEInfo* je);

// Values go out high byte first.
XJPEG_API void __zem_jpeg_enc_write_2bytes(EncDest* dest, const uint16_t* value);
XJPEG_API void __zem_jpeg_enc_write_4bytes(EncDest* dest, const uint16_t* first,
                                           const uint16_t* second);

XJPEG_API void __zem_jpeg_enc_write_app0_marker(JEInfo* je);

// The Exif segment, if the record has an ExifInfo. Texts too long for it fail the encode.
XJPEG_API void __zem_jpeg_enc_write_app1_marker(JEInfo* je);

// These two skip a table that is missing or already written.
XJPEG_API void __zem_jpeg_enc_write_dqt_marker(JEInfo* je, uint32_t table_number);
XJPEG_API void __zem_jpeg_enc_write_dht_marker(JEInfo* je, uint32_t table_number, uint32_t is_ac);

// `code` is the whole marker, such as 0xFFC0.
XJPEG_API void __zem_jpeg_enc_write_sof_marker(JEInfo* je, uint16_t code);
XJPEG_API void __zem_jpeg_enc_write_sos_marker(JEInfo* je);

// For callers that compose a header of their own: an APP14 segment that declares YCbCr, one that
// declares no colour transform, a fixed comment, and a writer that writes nothing.
XJPEG_API void __zem_jpeg_enc_write_app14_marker(JEInfo* je);
XJPEG_API void __zem_jpeg_enc_write_app14_marker_II(JEInfo* je);
XJPEG_API void __zem_jpeg_enc_write_com_marker(JEInfo* je);
XJPEG_API void __zem_jpeg_enc_write_appn_marker(JEInfo* je);

// Makes room for kStagingBytes: hands on a staging buffer, or grows a memory buffer if need be.
XJPEG_API void __zem_jpeg_enc_flush_buffer(JEInfo* je, EncDest* dest);

}  // namespace xjpeg::enc
