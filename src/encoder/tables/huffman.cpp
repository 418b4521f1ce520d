// The typical Huffman tables, and the codes of any table.
#include "encoder/tables/huffman.h"

#include <algorithm>

#include "encoder/log.h"
#include "encoder/pool.h"

namespace xjpeg::enc {
namespace {

// Keeps the typical tables as constants, in the form of counts per code length plus the symbols in
// code order, and copies them into pool memory that the record points to. A second pass walks a
// table's counts and symbols together to give each symbol its code and length.
// __zem_jpeg_enc_prepare_huffman_code runs both passes in that order, because the codes are read
// from the record's tables. A failed allocation is logged where it happens and passed up as 0,
// with the tables built before it left in the record.
constexpr Failure kNoTableMemory = out_of_memory(3749);
constexpr Failure kNoCodeMemory = out_of_memory(3822);

using CodeCounts = uint8_t[1 + kMaxCodeLength];
using AcSymbols = std::array<uint8_t, 162>;

// The AC tables list their 16-bit codes in ascending order of symbol, so only the symbols with
// shorter codes need spelling out.
constexpr AcSymbols followed_by_the_rest(std::initializer_list<uint8_t> short_coded) {
  constexpr int kMaxAcSize = 10;
  AcSymbols symbols{};
  auto next = std::copy(short_coded.begin(), short_coded.end(), symbols.begin());
  // Run and size make 16 * 10 = 160 symbols. 0x00 and 0xF0 have size 0 and do not come up here, so
  // each list has to name them to reach 162. The luminance list names 37 and leaves 125, the last
  // count of its kAcBits row.
  for (int run = 0; run <= kMaxZeroRun; ++run) {
    for (int size = 1; size <= kMaxAcSize; ++size) {
      const uint8_t symbol = run << 4 | size;
      if (std::count(short_coded.begin(), short_coded.end(), symbol) == 0) *next++ = symbol;
    }
  }
  return symbols;
}

// T.81 tables K.3 to K.6, luminance first.
constexpr CodeCounts kDcBits[kHuffmanSlots] = {{0, 0, 1, 5, 1, 1, 1, 1, 1, 1},
                                               {0, 0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1}};
constexpr uint8_t kDcSymbols[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr CodeCounts kAcBits[kHuffmanSlots] = {
    {0, 0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 125},
    {0, 0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 119}};
constexpr AcSymbols kAcSymbols[kHuffmanSlots] = {
    followed_by_the_rest({0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31,
                          0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22, 0x71, 0x14, 0x32,
                          0x81, 0x91, 0xA1, 0x08, 0x23, 0x42, 0xB1, 0xC1, 0x15, 0x52,
                          0xD1, 0xF0, 0x24, 0x33, 0x62, 0x72, 0x82}),
    followed_by_the_rest({0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12,
                          0x41, 0x51, 0x07, 0x61, 0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14,
                          0x42, 0x91, 0xA1, 0xB1, 0xC1, 0x09, 0x23, 0x33, 0x52, 0xF0, 0x15,
                          0x62, 0x72, 0xD1, 0x0A, 0x16, 0x24, 0x34, 0xE1, 0x25, 0xF1})};

}  // namespace

int __zem_jpeg_enc_prepare_huffman_code(JEInfo* je) {
  if (!__zem_jpeg_enc_set_huffman_spec_tbl(je)) return 0;
  for (int n = 0; n < kHuffmanSlots; ++n) {
    if (!__zem_jpeg_enc_prepare_derived_tbl(je, /*is_dc=*/true, n, &je->tables.dc_derived[n]) ||
        !__zem_jpeg_enc_prepare_derived_tbl(je, /*is_dc=*/false, n, &je->tables.ac_derived[n])) {
      return 0;
    }
  }
  return 1;
}

int __zem_jpeg_enc_set_huffman_spec_tbl(JEInfo* je) {
  EncTables& tables = je->tables;
  for (int n = 0; n < kHuffmanSlots; ++n) {
    if (!__zem_jpeg_enc_create_huffman_tbl(je, kDcBits[n], kDcSymbols, &tables.dc_huff_tbl[n]) ||
        !__zem_jpeg_enc_create_huffman_tbl(je, kAcBits[n], kAcSymbols[n].data(),
                                           &tables.ac_huff_tbl[n])) {
      return 0;
    }
  }
  return 1;
}

int __zem_jpeg_enc_create_huffman_tbl(JEInfo* je, const uint8_t* bits, const uint8_t* values,
                                      EncHuffTbl** out) {
  EncHuffTbl* table = make_pooled<EncHuffTbl>(je);
  if (!table) return log_failure(__func__, kNoTableMemory);
  std::copy_n(bits, std::size(table->bits), table->bits);
  // The counts decide how many symbols are read: 12 for the typical DC tables, 162 for the AC
  // ones. `*out` changes only after both copies, so a failure leaves it as it was.
  std::copy_n(values, symbol_count(bits), table->values);
  *out = table;
  return 1;
}

int __zem_jpeg_enc_prepare_derived_tbl(JEInfo* je, int32_t is_dc, int32_t table_number,
                                       EncDerivedTbl** slot) {
  if (!*slot) *slot = make_pooled<EncDerivedTbl>(je);
  if (!*slot) return log_failure(__func__, kNoCodeMemory);
  EncDerivedTbl& codes = **slot;
  // A reused slot may hold the codes of an earlier table, and the loop below sets only the symbols
  // that this one has.
  codes = {};

  const EncHuffTbl& table =
      *(is_dc ? je->tables.dc_huff_tbl : je->tables.ac_huff_tbl)[table_number];
  const uint8_t* symbol = table.values;
  uint32_t code = 0;
  // Codes of one length are consecutive, and the shift carries the next free code over to the
  // following length. With the luminance DC counts, symbol 0 gets 00, symbols 1 to 5 get 010 to
  // 110, and symbol 6 gets 1110.
  for (int length = 1; length <= kMaxCodeLength; ++length, code <<= 1) {
    for (int i = 0; i < table.bits[length]; ++i, ++symbol) {
      codes.set(*symbol, code++, length);
    }
  }
  return 1;
}

}  // namespace xjpeg::enc
