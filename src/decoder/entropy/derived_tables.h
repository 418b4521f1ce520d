// Turns the Huffman tables of DHT segments into the forms that the decoders search.
#pragma once

#include <algorithm>

#include "decoder/entropy/bit_reader.h"
#include "decoder/state/jpeg_info.h"
#include "xjpeg/api.h"

namespace xjpeg {

// Derives DC or AC table `tblno` into *slot, which gets a new table owned by `ji` when it is null.
// Returns 0 for an invalid table, when memory runs out, and for a table that a sequential frame has
// not defined; in a progressive frame that leaves *slot alone and returns 1.
XJPEG_API int DORVJ_PrepareDerivedTbl(JpegInfo* ji, int is_dc, int tblno, DerivedTbl** slot,
                                      EntropyState* entropy);

// The same, except that it never overwrites a table, which an earlier scan may still need, and
// tolerates a missing one in every frame.
XJPEG_API int DORVJ_P_PrepareDerivedTbl(JpegInfo* ji, int is_dc, int tblno, DerivedTbl** slot,
                                        EntropyState* entropy);

// The forms of an AC table beyond its look-ups, which only some decodes search.
struct AcForms {
  bool pairs = false;      // DerivedTbl::ac_pairs
  bool skip = false;       // DerivedTbl::ac_skip
  bool wide_skip = false;  // DerivedTbl::ac_wide_skip, in place of ac_skip
};

// The most bits that an entry of a skip table `width` bits wide takes. A wide register refills
// before every other look-up of skip_ac(), so it must hold two entries and a look after a refill;
// a narrow one refills before each, and an entry takes at most what a look-up resolves.
constexpr int skip_entry_bits(int width) {
  return BitReader::kWide ? std::min(BitReader::kMaxResolvedBits, (kRefilledBits - width) / 2)
                          : BitReader::kMaxResolvedBits;
}

// Derives `table` into `derived`, with the values of a refinement scan's AC codes where `refines`.
// False for codes that do not fit their lengths, for a DC table with sizes past 15, and when memory
// runs out.
bool derive_table(HuffTbl table, bool is_dc, bool refines, AcForms forms, DerivedTbl& derived);

}  // namespace xjpeg
