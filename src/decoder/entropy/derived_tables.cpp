#include "decoder/entropy/derived_tables.h"

#include <algorithm>
#include <span>

#include "decoder/entropy/bit_reader.h"
#include "kernels/strategies.h"
#include "xjpeg/dec_info.h"

namespace xjpeg {
namespace {

constexpr int kMaxDcSize = 15;

// Calls visit(code, length, symbol) for each code of at most `max_length` bits (T.81 figure C.2).
template <class Visit>
void for_each_code(const HuffTbl& table, int max_length, Visit visit) {
  int index = 0;
  int code = 0;
  for (int length = 1; length <= max_length; ++length, code *= 2) {
    for (int n = 0; n < table.bits[length]; ++n) visit(code++, length, table.huffval[index++]);
  }
}

// Fills maxcode and valoffset (T.81 figure F.15). Returns the number of symbols, or -1 when the
// codes do not fit their lengths.
int derive_code_ranges(const HuffTbl& table, DerivedTbl& derived) {
  int index = 0;
  int code = 0;
  for (int length = 1; length <= kMaxCodeLength; ++length, code *= 2) {
    const int count = table.bits[length];
    derived.valoffset[length] = index - code;
    index += count;
    code += count;
    derived.maxcode[length] = count ? code - 1 : -1;
    if (index > kMaxSymbols || code >= 1 << length) return -1;
  }
  return index;
}

void derive_lookup(const HuffTbl& table, DerivedTbl& derived) {
  constexpr int kBits = DerivedTbl::kLookupBits;
  derived.lookup.fill({});
  derived.first_slow_length = kBits;
  for_each_code(table, kBits - 1, [&](int code, int length, uint8_t symbol) {
    if (length + size_of(symbol) > BitReader::kMaxResolvedBits) {
      derived.first_slow_length = std::min(derived.first_slow_length, length);
      return;
    }
    const int spare_bits = kBits - 1 - length;
    for (const int next_bit : {0, 1}) {
      std::fill_n(&derived.lookup[(2 * code + next_bit) << spare_bits], 1 << spare_bits,
                  make_code(symbol, code, length, next_bit));
    }
  });
}

// Fills long_codes with the codes of first_slow_length to 16 bits, which follow all shorter ones.
void derive_long_codes(const HuffTbl& table, DerivedTbl& derived) {
  constexpr int kWidth = kMaxCodeLength;
  derived.long_count = 0;
  derived.long_base = 1 << kWidth;
  for_each_code(table, kWidth, [&](int code, int length, uint8_t) {
    if (length >= derived.first_slow_length)
      derived.long_base = std::min<uint32_t>(derived.long_base, code << (kWidth - length));
  });
  if ((1 << kWidth) - derived.long_base > kMaxLongCodes) return;
  derived.long_count = (1 << kWidth) - derived.long_base;
  derived.long_codes.fill(0);
  for_each_code(table, kWidth, [&](int code, int length, uint8_t symbol) {
    if (length < derived.first_slow_length) return;
    std::fill_n(&derived.long_codes[(code << (kWidth - length)) - derived.long_base],
                1 << (kWidth - length), static_cast<LongCode>(length << 8 | symbol));
  });
}

// Fills the skip entries of all strings of `width` bits, of a table `table_width` bits wide. Those
// of n < width bits are at shorter[2^n]. An entry takes at most skip_entry_bits(table_width): at
// most that less `table_width` past the `width` bits, which is also what the entries of the rest of
// the bits leave to a chain.
void derive_skip_level(const HuffTbl& table, int width, int table_width, const SkipEntry* shorter,
                       SkipEntry* level) {
  const int bits_past_width = skip_entry_bits(table_width) - table_width;
  for_each_code(table, width, [&](int code, int length, uint8_t symbol) {
    const Code first = make_code(symbol, code, length, false);
    if (first.total_bits() > width + bits_past_width) return;
    const int passed = ends_block(first) ? kSkipEndsBlock : first.run() + 1;
    const auto own = static_cast<SkipEntry>(passed << 8 | first.total_bits());
    const std::span strings(level + (code << (width - length)), size_t{1} << (width - length));

    // Chaining only after a coefficient, which takes at least two bits and passes at most 16
    // positions, keeps the count of a 12-bit entry below kSkipEndsBlock. A wider entry may chain
    // more, and takes its first code alone where the count would reach it: an entry that passes
    // more positions than a block has never serves anyway.
    const int rest = width - first.total_bits();
    if (!first.has_value() || rest <= 0) {
      std::ranges::fill(strings, own);
      return;
    }
    const auto chain = [own](SkipEntry e) {
      const int coefficients = (e >> 8) % kSkipEndsBlock + (own >> 8);
      return coefficients < kSkipEndsBlock ? static_cast<SkipEntry>(e + own) : own;
    };
    const std::span following(shorter + (1 << rest), size_t{1} << rest);
    for (auto out = strings.begin(); out != strings.end();) {
      out = std::ranges::transform(following, out, chain).out;
    }
  });
}

bool derive_skip_table(const HuffTbl& table, int width, Buffer<SkipEntry>& skips) {
  Buffer<SkipEntry> shorter;
  if (!skips.allocate(size_t{1} << width) || !shorter.allocate_zeroed(size_t{1} << (width - 1))) {
    return false;
  }
  // The first code and its value take at least two of the bits.
  for (int level = 1; level <= width - 2; ++level) {
    derive_skip_level(table, level, width, shorter.data(), &shorter[size_t{1} << level]);
  }
  std::ranges::fill(skips, kSkipUnresolved << 8);
  derive_skip_level(table, width, width, shorter.data(), skips.data());
  return true;
}

// The first code of `bits`, the kPairBits after it, when `lookup` resolves it and its value
// within them.
struct FirstCode {
  Code code;
  int value;
  bool in_bits;
};

FirstCode first_code(const DerivedTbl& derived, size_t bits) {
  constexpr int kBits = DerivedTbl::kPairBits;
  const size_t window = bits & ((1 << kBits) - 1);
  const Code code = derived.lookup[(window << DerivedTbl::kLookupBits) >> kBits];
  const int total = code.total_bits();
  if (total == 0 || total > kBits) return {code, 0, false};
  const auto value = static_cast<int16_t>((window >> (kBits - total)) + code.bias());
  return {code, code.has_value() ? value : 0, true};
}

// What a second code adds to an entry whose first code took `taken` of the bits. It is taken only
// where the first leaves the block a place for it, which the decoder tests by the second's place.
AcPair with_second(const DerivedTbl& derived, size_t bits, int taken, Code code) {
  const int shift = kRegisterBits - code.total_bits();
  const auto run = static_cast<int>(code.run());
  const AcPair alone(taken, run, shift, code.bias(), 0, 0, false);
  const FirstCode second = first_code(derived, bits << taken);
  const int total = taken + second.code.total_bits();
  if (!second.in_bits || total > DerivedTbl::kPairBits) return alone;
  if (ends_block(second.code)) return {total, run, shift, code.bias(), 1, 0, true};
  if (!second.code.has_value()) return alone;
  return {total,        run,  shift, code.bias(), 1 + static_cast<int>(second.code.run()),
          second.value, false};
}

AcPair pair_at(const DerivedTbl& derived, size_t bits) {
  static_assert(DerivedTbl::kPairBits == DerivedTbl::kLookupBits, "the first code is a look-up");
  const Code code = derived.lookup[bits];
  if (code.total_bits() == 0) return {};
  // EOB and ZRL read as a value of 0, which a ZRL stores after fifteen zeros.
  if (ends_block(code)) {
    return {code.total_bits(), 0, kRegisterBits - code.total_bits(), code.bias(), 0, 0, true};
  }
  return with_second(derived, bits, code.total_bits(), code);
}

bool derive_pairs(DerivedTbl& derived) {
  if (!derived.ac_pairs.allocate(size_t{1} << DerivedTbl::kPairBits)) return false;
  for (size_t bits = 0; bits < derived.ac_pairs.size(); ++bits) {
    derived.ac_pairs[bits] = pair_at(derived, bits);
  }
  return true;
}

// Below this many pixels of output, deriving the pair tables takes longer than they save.
constexpr int64_t kPairsFromPixels = int64_t{1} << 19;

bool takes_pairs(const JpegInfo& ji) {
  const Size needed = ji.geometry.needed.size();
  return kDecodesInPairs && !ji.frame.progressive() && !ji.options.scan_only &&
         int64_t{needed.width} * needed.height >= kPairsFromPixels;
}

bool passes_over_ac_data(const JpegInfo& ji) {
  const bool whole_frame = ji.geometry.needed.size() == ji.frame.size;
  return !ji.frame.progressive() && (!whole_frame || ji.options.scan_only || ji.options.partial ||
                                     (ji.options.option & XJPEG_OPTION_AC_SKIP_TABLES));
}

// Below this much input, deriving the wide skip tables may take longer than they save. On arm64
// they cost 0.1M to 0.2M instructions each, and save 1.4 (quality 90) to 2.9 (quality 98) an input
// byte of a 2048x1536 photo.
constexpr uint32_t kWideSkipFromBytes = 512 * 1024;

// A decode at 1/8 passes over all AC data. Some passes, such as those that only describe a scan,
// have no input.
bool passes_over_most_ac_data(const JpegInfo& ji) {
  return kSkipsWideAtOneEighth && ji.geometry.scale.dc_only() && ji.reader &&
         ji.reader->size >= kWideSkipFromBytes;
}

bool derive(const JpegInfo& ji, const HuffTbl& table, bool is_dc, DerivedTbl& derived) {
  const bool skips = passes_over_ac_data(ji);
  const AcForms forms{
      .pairs = takes_pairs(ji), .skip = skips, .wide_skip = skips && passes_over_most_ac_data(ji)};
  return derive_table(table, is_dc, !is_dc && ji.scan.header.Ah != 0, forms, derived);
}

DerivedTbl* new_table(ScanList& scans) {
  if (scans.dtbl_count == kMaxDerivedTables) return nullptr;
  return (scans.dtbl_list[scans.dtbl_count++] = make_owned<DerivedTbl>()).get();
}

// Builds into `reused` when there is one.
int prepare(JpegInfo& ji, bool is_dc, int tblno, DerivedTbl*& slot, DerivedTbl* reused,
            bool may_be_missing) {
  if (tblno < 0 || tblno >= kTableSlots) return 0;
  const auto& table = (is_dc ? ji.marker_state.dc_huff_tbl : ji.marker_state.ac_huff_tbl)[tblno];
  if (!table) return may_be_missing;
  slot = reused ? reused : new_table(ji.scans);
  return slot && derive(ji, *table, is_dc, *slot);
}

}  // namespace

bool derive_table(HuffTbl table, bool is_dc, bool refines, AcForms forms, DerivedTbl& derived) {
  if (refines) {
    // A refinement's value is its sign alone, whatever size a damaged table gives it.
    for (uint8_t& symbol : table.huffval) symbol -= std::max(0, size_of(symbol) - 1);
  }
  derived.ac_skip = {};
  derived.ac_wide_skip = {};
  derived.ac_pairs = {};
  const int symbols = derive_code_ranges(table, derived);
  if (symbols < 0) return false;
  derived.huffval = table.huffval;
  derive_lookup(table, derived);
  derive_long_codes(table, derived);
  if (is_dc) {
    return std::all_of(table.huffval.begin(), table.huffval.begin() + symbols,
                       [](uint8_t size) { return size <= kMaxDcSize; });
  }
  if (forms.pairs && !derive_pairs(derived)) return false;
  if (forms.wide_skip) return derive_skip_table(table, kWideSkipBits, derived.ac_wide_skip);
  return !forms.skip || derive_skip_table(table, kSkipBits, derived.ac_skip);
}

int DORVJ_PrepareDerivedTbl(JpegInfo* ji, int is_dc, int tblno, DerivedTbl** slot, EntropyState*) {
  return prepare(*ji, is_dc, tblno, *slot, *slot, ji->frame.progressive());
}

int DORVJ_P_PrepareDerivedTbl(JpegInfo* ji, int is_dc, int tblno, DerivedTbl** slot,
                              EntropyState*) {
  return prepare(*ji, is_dc, tblno, *slot, nullptr, true);
}

}  // namespace xjpeg
