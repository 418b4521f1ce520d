#include "decoder/frontend/table_segments.h"

#include <numeric>
#include <span>

#include "decoder/frontend/markers.h"

namespace xjpeg {
namespace {

constexpr int kHuffmanHeaderBytes = 1 + kMaxCodeLength;  // class and number, then the counts
constexpr int kAcClass = 1;

// These two read one table and return the bytes that it took, or 0.

int read_huffman_table(SourceReader& reader, MarkerState& state) {
  if (!reader.ensure(kHuffmanHeaderBytes)) return 0;
  const uint8_t selector = reader.take_u8();
  const int table_class = selector >> 4;
  const int number = selector & 0x0F;
  if (table_class > kAcClass || number >= kTableSlots) return 0;

  HuffTbl table;
  for (uint8_t& count : std::span(table.bits).subspan(1)) count = reader.take_u8();
  const int symbols = std::accumulate(table.bits.begin(), table.bits.end(), 0);
  if (symbols >= kMaxSymbols || !reader.read(std::span(table.huffval).first(symbols))) return 0;
  (table_class == kAcClass ? state.ac_huff_tbl : state.dc_huff_tbl)[number] = table;
  return kHuffmanHeaderBytes + symbols;
}

int read_quantisation_table(SourceReader& reader, MarkerState& state) {
  if (!reader.ensure(1)) return 0;
  const uint8_t selector = reader.take_u8();
  const bool wide = selector >> 4;
  const int number = selector & 0x0F;
  const int bytes = wide ? 2 * kBlockSize : kBlockSize;
  if (number >= kTableSlots || !reader.ensure(bytes)) return 0;

  QuantTable& table = state.quant_tbl[number].emplace();
  for (int k = 0; k < kBlockSize; ++k) {
    table[DORVJ_NATURAL_ORDER[k]] = wide ? reader.take_u16() : reader.take_u8();
  }
  return 1 + bytes;
}

// Reads tables until at most `spare` bytes of the segment are left, which stay in the input.
bool read_tables(SourceReader& reader, MarkerState& state, int spare,
                 int (*read_table)(SourceReader&, MarkerState&)) {
  const auto size = read_payload_size(reader);
  if (!size) return false;
  int remaining = static_cast<int>(*size);
  while (remaining > spare) {
    const int taken = read_table(reader, state);
    if (taken == 0) return false;
    remaining -= taken;
  }
  return remaining >= 0;
}

}  // namespace

bool read_huffman_tables(SourceReader& reader, MarkerState& state) {
  state.saw_dht = true;
  return read_tables(reader, state, kHuffmanHeaderBytes - 1, read_huffman_table);
}

bool read_quantisation_tables(SourceReader& reader, MarkerState& state) {
  if (!read_tables(reader, state, 0, read_quantisation_table)) return false;
  state.saw_dqt = true;
  return true;
}

bool read_restart_interval(SourceReader& reader, MarkerState& state) {
  constexpr uint32_t kBytes = sizeof state.restart_interval;
  if (read_payload_size(reader) != kBytes || !reader.ensure(kBytes)) return false;
  state.restart_interval = reader.take_u16();
  return true;
}

}  // namespace xjpeg
