/* Encoding a baseline JPEG piece by piece, from samples or from coefficients.
 *
 * Begin with zem_jpeg_enc_mcu_init, feed the picture in one of three ways, and end with
 * zem_jpeg_enc_mcu_finish:
 *   samples       zem_jpeg_enc_muc_process, once per MCU row
 *   rows          __zem_jpeg_enc_entroy_encoder, once per MCU row
 *   columns       __zem_jpeg_enc_col_encoder_init, __zem_jpeg_enc_col_entroy_encoder once per MCU
 *                 column, __zem_jpeg_enc_col_encoder_finish
 * These return 1, or 0 when the output failed or the call does not fit the record's state. One
 * thread at a time may use a record. */
#ifndef XJPEG_ENCODE_MCU_H_
#define XJPEG_ENCODE_MCU_H_

#include <stdint.h>

#include "xjpeg/api.h"
#include "xjpeg/encode.h"

typedef struct JEInfo JEInfo;

enum { XJPEG_MAX_QUANT_TABLES = 4, XJPEG_MAX_BLOCKS_IN_MCU = 10 };

/* Replaces the built-in quantisation tables and the sampling that follows from the input format. */
typedef struct EncTableSet {
  uint8_t component_count; /* 1 or 3 */
  int32_t table_count;     /* 1..XJPEG_MAX_QUANT_TABLES */
  /* In row-major order. They are scaled by the quality; 50 leaves them as they are. */
  uint8_t base_tables[XJPEG_MAX_QUANT_TABLES][64];
  uint32_t reserved[2];
  int32_t restart_each_row; /* non-zero: a restart marker between MCU rows; 0: no markers */
  int32_t size_hint;        /* expected bytes of the JPEG; sizes the buffers of column mode */
  struct {
    uint8_t quant_table; /* below table_count */
    /* 1 or 2, for at most XJPEG_MAX_BLOCKS_IN_MCU blocks in all. A single component is 1 x 1. */
    uint8_t h_samp, v_samp;
  } components[3];
} EncTableSet;

/* Creates a record and writes the header, without Exif. `tables` may be NULL, and no argument is
 * used after the call. The sink is an open file, which stays the caller's, or memory, whose buffer
 * is the record's until zem_jpeg_enc_mcu_finish. Returns NULL, with the sink untouched, for a
 * stream sink, a progressive record, an invalid size, format or table set, or when memory runs out.
 */
XJPEG_API JEInfo* zem_jpeg_enc_mcu_init(const RawInfo* raw, const SinkDesc* sink,
                                        const EncOption* opt, const EncTableSet* tables);

/* Encodes one MCU row and stores the number of picture rows done, rounded up to MCUs, in *row.
 * With w the width and cw = (w + 1) / 2, `strip` holds 16 rows of I420: Y at 0, U at 16 w and V at
 * 16 w + 8 cw. The record's format must be planar or grey, and its chroma, if any, half as wide and
 * 8 rows per MCU. Two more kinds work, unless a table set changes their sampling: for YUYV `strip`
 * holds 8 rows of that format, and RGB takes its next rows from raw->pixels instead. */
XJPEG_API int zem_jpeg_enc_muc_process(JEInfo* je, const uint8_t* strip, uint32_t* row);
XJPEG_API int zem_jpeg_enc_col_muc_process(JEInfo* je, const uint8_t* strip, uint32_t* row);

/* Encodes one MCU row of quantised blocks. `blocks` holds XJPEG_MAX_BLOCKS_IN_MCU pointers for each
 * MCU, left to right, of which as many are used as an MCU has blocks. A block is 64 coefficients in
 * row-major order on a 16-byte boundary. One outside -1023..1023 (DC: -1024..1023) has no code in
 * a baseline JPEG and fails the encode. The two names are the same function. */
XJPEG_API int __zem_jpeg_enc_entroy_encoder(JEInfo* je, int16_t* const* blocks, uint32_t* row);
XJPEG_API int __KelvarJpegEncEntroyEncoder(JEInfo* je, int16_t* const* blocks, uint32_t* row);

/* Enters column mode, before any row is coded. Its MCU rows are separated by restart markers, so a
 * header that announced anything else is corrected. */
XJPEG_API int __zem_jpeg_enc_col_encoder_init(JEInfo* je);

/* Encodes one MCU column: `blocks` is as above, for each MCU from top to bottom. Stores the number
 * of picture columns done, rounded up to MCUs, in *column. */
XJPEG_API int __zem_jpeg_enc_col_entroy_encoder(JEInfo* je, int16_t* const* blocks,
                                                uint32_t* column);

/* Joins the rows into the sink and leaves column mode. Does nothing outside it. */
XJPEG_API int __zem_jpeg_enc_col_encoder_finish(JEInfo* je);

/* Shows the bytes that the record holds: all so far for a memory sink, those not yet written for a
 * file. They stay the record's, and are valid until its next call. */
XJPEG_API void zem_jpeg_enc_mcu__get_encdata(const JEInfo* je, uint8_t** buf, uint32_t* size);

/* Ends the stream and frees the record; NULL is ignored. Where given, *buf receives the buffer of a
 * memory sink (NULL for a file) and *size the JPEG's length. When the output failed at any point
 * they are NULL and 0, and the buffer has been freed. This is also how to abandon an encode: it
 * does not check that every row was given. */
XJPEG_API void zem_jpeg_enc_mcu_finish(JEInfo* je, uint8_t** buf, uint32_t* size);

#endif
