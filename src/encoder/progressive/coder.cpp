// The four kinds of progressive scan. The AC coders work from bit masks of the coefficients that
// matter, bit k for zig-zag position k, so their time does not grow with the zeros in between.
#include "encoder/progressive/coder.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "encoder/progressive/refine_walks.h"
#include "kernels/bit_scan.h"
#include "kernels/encode/coefficient_mask.h"

namespace xjpeg::enc {
namespace {

constexpr int kMaxPutBits = 24;

// An MCU writes at most a pending run and one of its own, their correction bits, a marker and a
// block of coefficients. Stuffing can double all of that.
constexpr uint32_t kEobRunBits = kMaxCodeLength + std::bit_width(kMaxEobRun) - 1;
constexpr uint32_t kMarkerBits = 16;
constexpr uint32_t kMcuBits =
    2 * kEobRunBits + kMaxWaitingBits + kBlockSize + kMarkerBits + kBlockSize * kMaxCoefficientBits;
constexpr uint32_t kMcuRoom = 2 * (kMcuBits / 8 + 1) + BitWriter::kSlackBytes;

// A symbol made of a run length and the size of a value, and then the value.
void emit_value(BitWriter* writer, PhuffState* coder, int table, int run, CodedValue value) {
  xjpeg_emit_symbol(writer, coder, table, run << 4 | value.size);
  if (!coder->gather) writer->put(value.bits, value.size);
}

XJPEG_INLINE void code_dc_first(JEInfo* je, BitWriter* writer, int16_t* const* blocks) {
  const EncScan& scan = je->scan;
  for (int i = 0; i < scan.blocks_in_mcu; ++i) {
    const int member = scan.mcu_membership[i];
    const int dc = blocks[i][0] >> scan.Al;
    const int difference = dc - std::exchange(je->entropy.last_dc_val[member], dc);
    emit_value(writer, je->phuff, scan.cur_comp_info[member]->dc_tbl_no, 0,
               coded_value(difference));
  }
}

XJPEG_INLINE void code_dc_refine(JEInfo* je, BitWriter* writer, int16_t* const* blocks) {
  const EncScan& scan = je->scan;
  uint32_t bits = 0;
  for (int i = 0; i < scan.blocks_in_mcu; ++i) bits = bits << 1 | (blocks[i][0] >> scan.Al & 1);
  if (!je->phuff->gather) writer->put(bits, scan.blocks_in_mcu);
}

// Counts the symbols of a first AC scan, for its optimal table.
struct FirstAcCounter {
  uint32_t* counts;

  XJPEG_INLINE void sixteen_zeros() { ++counts[kSixteenZeros]; }
  XJPEG_INLINE void value(int run, CodedValue value) { ++counts[run << 4 | value.size]; }
};

// Writes them, a symbol and its value in one piece, from a copy of the writer that can stay in
// registers while the block is walked.
struct FirstAcWriter {
  BitWriter bits;
  const EncDerivedTbl* codes;

  XJPEG_INLINE void sixteen_zeros() {
    bits.put(codes->code[kSixteenZeros], codes->length[kSixteenZeros]);
  }
  XJPEG_INLINE void value(int run, CodedValue value) {
    const EncDerivedTbl::ValueCode joined = codes->value[run << 4 | value.size];
    bits.put(joined.code | value.bits, static_cast<int>(joined.length));
  }
};

// The coefficients of `band` whose magnitude reaches bit Al, in order; returns the position after
// the last.
template <class Symbols>
XJPEG_INLINE int walk_first_ac(Symbols& symbols, const int16_t* block, uint64_t left, int first,
                               int Al) {
  int position = first;
  for (; left; left &= left - 1) {
    const int k = lowest_one(left);
    int run = k - position;
    for (; run > kMaxZeroRun; run -= kMaxZeroRun + 1) symbols.sixteen_zeros();
    symbols.value(run, coded_value(std::abs(block[k]) >> Al, block[k] < 0));
    position = k + 1;
  }
  return position;
}

XJPEG_INLINE void code_ac_first(JEInfo* je, BitWriter* writer, int16_t* const* blocks) {
  const EncScan& scan = je->scan;
  PhuffState* const coder = je->phuff;
  const int16_t* const block = blocks[0];
  const int Al = scan.Al, table = coder->ac_tbl_no;

  const uint64_t magnitudes = scan.Se < kBlockSide ? first_row_magnitude_mask(block, 1 << Al)
                                                   : magnitude_mask(block, 1 << Al);
  const uint64_t left = magnitudes & coder->band;
  if (left) xjpeg_emit_eobrun(writer, coder);
  int end = 0;
  if (coder->gather) {
    FirstAcCounter counter{coder->counts[table]};
    end = walk_first_ac(counter, block, left, scan.Ss, Al);
  } else {
    FirstAcWriter symbols{*writer, coder->derived[table]};
    end = walk_first_ac(symbols, block, left, scan.Ss, Al);
    *writer = symbols.bits;
  }
  if (end <= scan.Se) end_band(writer, coder, {});
}

XJPEG_INLINE void code_ac_refine(JEInfo* je, BitWriter* writer, int16_t* const* blocks) {
  const EncScan& scan = je->scan;
  const RefineBand band(scan.Ss, scan.Se, scan.Al, je->phuff->band);
  refine_block(writer, je->phuff, blocks[0], band);
}

// What all four coders do around their blocks. The copy of the writer can stay in registers.
template <auto kCodeBlocks>
XJPEG_INLINE int code_mcu(JEInfo* je, int16_t* const* blocks) {
  if (je->phuff->gather) {  // nothing is written, so there is no room to make
    if (restart_is_due(je->scan, je->entropy)) {
      __zem_prog_jpeg_write_restart_marker(je, &je->dest.writer);
    }
    kCodeBlocks(je, &je->dest.writer, blocks);
    return 1;
  }
  if (!je->dest.reserve(kMcuRoom)) return 0;
  BitWriter writer = je->dest.writer;
  if (restart_is_due(je->scan, je->entropy)) __zem_prog_jpeg_write_restart_marker(je, &writer);
  kCodeBlocks(je, &writer, blocks);
  je->dest.writer = writer;
  return 1;
}

McuCoder* coder_for(const EncScan& scan) {
  if (scan.Ss == 0) return scan.Ah == 0 ? xjpeg_encode_mcu_DC_first : xjpeg_encode_mcu_DC_refine;
  return scan.Ah == 0 ? xjpeg_encode_mcu_AC_first : xjpeg_encode_mcu_AC_refine;
}

}  // namespace

void xjpeg_start_pass_phuff(JEInfo* je, uint8_t gather) {
  const EncScan& scan = je->scan;
  PhuffState& coder = *je->phuff;
  coder.encode_mcu = coder_for(scan);
  coder.gather = gather;
  coder.ac_tbl_no = scan.cur_comp_info[0]->ac_tbl_no;
  coder.band = band_mask(scan.Ss, scan.Se);
  coder.eobrun = coder.waiting_bits = coder.waiting_blocks = 0;
  std::memset(coder.counts, 0, sizeof coder.counts);
  je->entropy = entropy_at_start(scan, &je->dest);
  if (gather || refines_dc(scan)) return;

  // The set-up has filled every slot, so nothing is allocated here.
  const bool is_dc = scan.Ss == 0;
  auto& slots = is_dc ? je->tables.dc_derived : je->tables.ac_derived;
  for (const EncComponentInfo* component : scan.components()) {
    const int n = table_number(scan, *component);
    __zem_jpeg_enc_prepare_derived_tbl(je, is_dc, n, &slots[n]);
    coder.derived[n] = slots[n];
  }
}

void xjpeg_finish_pass_gather_phuff(JEInfo* je) {
  const EncScan& scan = je->scan;
  xjpeg_emit_eobrun(&je->dest.writer, je->phuff);
  if (refines_dc(scan)) return;
  auto& tables = scan.Ss == 0 ? je->tables.dc_huff_tbl : je->tables.ac_huff_tbl;
  for (const EncComponentInfo* component : scan.components()) {
    const int n = table_number(scan, *component);
    xjpeg_gen_optimal_table(je, tables[n], je->phuff->counts[n]);
  }
}

void xjpeg_finish_pass_phuff(JEInfo* je) {
  if (!je->dest.reserve(kMcuRoom)) return;
  xjpeg_emit_eobrun(&je->dest.writer, je->phuff);
  je->dest.writer.finish();
}

int xjpeg_encode_mcu_DC_first(JEInfo* je, int16_t* const* blocks) {
  return vectorized<code_mcu<code_dc_first>>(je, blocks);
}

int xjpeg_encode_mcu_DC_refine(JEInfo* je, int16_t* const* blocks) {
  return vectorized<code_mcu<code_dc_refine>>(je, blocks);
}

int xjpeg_encode_mcu_AC_first(JEInfo* je, int16_t* const* blocks) {
  return vectorized<code_mcu<code_ac_first>>(je, blocks);
}

int xjpeg_encode_mcu_AC_refine(JEInfo* je, int16_t* const* blocks) {
  return vectorized<code_mcu<code_ac_refine>>(je, blocks);
}

int __zem_jpeg_enc_phuff_write_bits(BitWriter* writer, uint32_t code, uint32_t size) {
  writer->put(code & ((1u << size) - 1), size);
  return 1;
}

void xjpeg_emit_symbol(BitWriter* writer, PhuffState* coder, int table, int symbol) {
  if (coder->gather) {
    ++coder->counts[table][symbol];
  } else {
    writer->put(coder->derived[table]->code[symbol], coder->derived[table]->length[symbol]);
  }
}

void xjpeg_emit_buffered_bits(BitWriter* writer, PhuffState* coder, CorrectionBits bits) {
  if (coder->gather) return;
  do {
    const int size = std::min(bits.count, kMaxPutBits);
    writer->put(bits.bits >> (64 - kMaxPutBits) >> (kMaxPutBits - size), size);
    bits = {bits.bits << size, bits.count - size};
  } while (bits.count > 0);
}

// The symbol gives the position of the run's top bit, and the bits below that follow.
void xjpeg_emit_eobrun(BitWriter* writer, PhuffState* coder) {
  if (coder->eobrun == 0) return;
  const int size = std::bit_width(coder->eobrun) - 1;
  xjpeg_emit_symbol(writer, coder, coder->ac_tbl_no, size << 4);
  if (!coder->gather) {
    __zem_jpeg_enc_phuff_write_bits(writer, coder->eobrun, size);
    for (int i = 0; i < coder->waiting_blocks; ++i) {
      xjpeg_emit_buffered_bits(writer, coder, coder->waiting[i]);
    }
  }
  coder->eobrun = coder->waiting_bits = coder->waiting_blocks = 0;
}

int __zem_prog_jpeg_write_restart_marker(JEInfo* je, BitWriter* writer) {
  xjpeg_emit_eobrun(writer, je->phuff);
  restart(je->entropy, je->phuff->gather ? nullptr : writer);
  return 1;
}

}  // namespace xjpeg::enc
