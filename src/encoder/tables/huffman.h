// The Huffman tables of an encode: the typical ones of T.81 K.3, or optimal ones for a scan.
#pragma once

#include <numeric>

#include "encoder/state.h"

namespace xjpeg::enc {

// How often each symbol occurs. The last entry belongs to xjpeg_gen_optimal_table.
inline constexpr int kCountedSymbols = 257;

inline size_t symbol_count(const uint8_t* bits) {
  return std::accumulate(bits + 1, bits + 1 + kMaxCodeLength, size_t{0});
}

// The four functions below return 1, or 0 when memory runs out.

// Gives the record the four typical tables and their codes.
XJPEG_API int __zem_jpeg_enc_prepare_huffman_code(JEInfo* je);

// The same without the codes.
XJPEG_API int __zem_jpeg_enc_set_huffman_spec_tbl(JEInfo* je);

// Copies a table, as DHT carries it, into the pool.
XJPEG_API int __zem_jpeg_enc_create_huffman_tbl(JEInfo* je, const uint8_t* bits,
                                                const uint8_t* values, EncHuffTbl** out);

// Assigns the codes of one of the record's tables (T.81 annex C), reusing `*slot` when it is set.
XJPEG_API int __zem_jpeg_enc_prepare_derived_tbl(JEInfo* je, int32_t is_dc, int32_t table_number,
                                                 EncDerivedTbl** slot);

// Replaces `table` by the best one for `counts`, which has kCountedSymbols entries (T.81 K.2).
XJPEG_API void xjpeg_gen_optimal_table(JEInfo* je, EncHuffTbl* table, const uint32_t* counts);

}  // namespace xjpeg::enc
