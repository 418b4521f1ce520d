// Progressive Huffman coding (T.81 G.1.2) of blocks in zig-zag order. The same code either writes a
// scan or, when gathering, only counts its symbols.
#pragma once

#include "encoder/scan.h"
#include "encoder/state.h"
#include "encoder/tables/huffman.h"

namespace xjpeg::enc {

// The next bits of the coefficients that earlier scans made non-zero; the first is the top bit.
struct CorrectionBits {
  uint64_t bits;
  int count;
};

// An end-of-band run is cut short once more correction bits than this wait for it.
inline constexpr int kMaxWaitingBits = 937;

struct PhuffState {
  McuCoder* encode_mcu;
  bool gather;
  int ac_tbl_no;
  uint64_t band;  // a bit for each zig-zag position of the scan
  std::array<const EncDerivedTbl*, kHuffmanSlots> derived;
  uint32_t counts[kHuffmanSlots][kCountedSymbols];

  uint32_t eobrun;  // blocks whose end of band is not written yet
  int waiting_bits;
  int waiting_blocks;
  CorrectionBits waiting[kMaxWaitingBits + 1];  // of those blocks that have any
};

inline bool refines_dc(const EncScan& scan) { return scan.Ss == 0 && scan.Ah != 0; }

// A progressive scan uses a component's DC table or its AC table, never both.
inline int table_number(const EncScan& scan, const EncComponentInfo& component) {
  return scan.Ss == 0 ? component.dc_tbl_no : component.ac_tbl_no;
}

// Begins a pass over the current scan.
XJPEG_API void xjpeg_start_pass_phuff(JEInfo* je, uint8_t gather);

// End a pass: by replacing the scan's tables with optimal ones, or by completing its last byte.
XJPEG_API void xjpeg_finish_pass_gather_phuff(JEInfo* je);
XJPEG_API void xjpeg_finish_pass_phuff(JEInfo* je);

// These return 1, or 0 when the output failed.
XJPEG_API McuCoder xjpeg_encode_mcu_DC_first;
XJPEG_API McuCoder xjpeg_encode_mcu_DC_refine;
XJPEG_API McuCoder xjpeg_encode_mcu_AC_first;
XJPEG_API McuCoder xjpeg_encode_mcu_AC_refine;

// Their steps, for which the caller keeps room.
XJPEG_API int __zem_jpeg_enc_phuff_write_bits(BitWriter* writer, uint32_t code, uint32_t size);
XJPEG_API void xjpeg_emit_symbol(BitWriter* writer, PhuffState* coder, int table, int symbol);
XJPEG_API void xjpeg_emit_buffered_bits(BitWriter* writer, PhuffState* coder, CorrectionBits bits);
XJPEG_API void xjpeg_emit_eobrun(BitWriter* writer, PhuffState* coder);
XJPEG_API int __zem_prog_jpeg_write_restart_marker(JEInfo* je, BitWriter* writer);

}  // namespace xjpeg::enc
