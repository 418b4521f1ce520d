// Quantisation tables and their divisors.
#include "encoder/tables/quantization.h"

#include <algorithm>
#include <bit>

#include "encoder/log.h"
#include "encoder/pool.h"

namespace xjpeg::enc {
namespace {

// Turns a quality number and 8-bit base tables into factors that let the quantiser multiply and
// shift instead of dividing. __zem_jpeg_enc_set_quality clamps the quality first and then has one
// table built per slot. For that, __zem_jpeg_enc_set_quant_table scales each base entry and lets
// compute_reciprocal fill the matching column of the divisor rows. The built-in base tables are
// worked out at compile time.
constexpr Failure kNoTableMemory = out_of_memory(3368);
constexpr char kTableFailed[] = "__zem_jpeg_enc_set_quant_table Fail";
constexpr Failure kCustomTableFailed{kTableFailed, 3171};
constexpr Failure kLuminanceTableFailed{kTableFailed, 3180};
constexpr Failure kChrominanceTableFailed{kTableFailed, 3186};

// The forward DCT gives 8 times the true coefficients.
constexpr int kDctGain = 8;

constexpr BaseTables falling_from(const std::array<uint8_t, kBlockSize>& base) {
  BaseTables tables{};
  const size_t last = tables.size() - 1;
  for (size_t row = 0; row <= last; ++row) {
    // Multiplying before dividing keeps the precision: a base of 16 gives 16 in row 0, 1 + 15 * 7
    // / 14 = 8 in row 7 and 1 in row 14.
    for (int i = 0; i < kBlockSize; ++i) tables[row][i] = 1 + (base[i] - 1) * (last - row) / last;
  }
  return tables;
}

// In per cent of the base table.
int scale_for(int quality) { return quality < 50 ? 5000 / quality : 200 - 2 * quality; }

}  // namespace

// clang-format off
constinit const BaseTables zem_luminanceQuantTbl = falling_from({
    16, 11, 10, 16,  24,  40,  51,  61,
    12, 12, 14, 19,  26,  58,  60,  55,
    14, 13, 16, 24,  40,  57,  69,  56,
    14, 17, 22, 29,  51,  87,  80,  62,
    18, 22, 37, 56,  68, 109, 103,  77,
    24, 35, 55, 64,  81, 104, 113,  92,
    49, 64, 78, 87, 103, 121, 120, 101,
    72, 92, 95, 98, 112, 100, 103,  99});

constinit const BaseTables zem_chrominanceQuantTbl = falling_from({
    17, 18, 24, 47, 99, 99, 99, 99,
    18, 21, 26, 66, 99, 99, 99, 99,
    24, 26, 56, 99, 99, 99, 99, 99,
    47, 66, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99});
// clang-format on

int __zem_jpeg_enc_set_quality(JEInfo* je) {
  EncTables& tables = je->tables;
  // Compared as unsigned, a negative quality is huge and ends at the upper bound. Raising 0 to 1
  // matters because scale_for divides by the quality.
  tables.quality = std::clamp<uint32_t>(tables.quality, kMinQuality, kMaxQuality);
  if (tables.table_set) {
    for (int slot = 0; slot < tables.table_set->table_count; ++slot) {
      if (!__zem_jpeg_enc_set_quant_table(je, tables.table_set->base_tables[slot], slot)) {
        return log_failure(__func__, kCustomTableFailed);
      }
    }
    return 1;
  }
  if (!__zem_jpeg_enc_set_quant_table(je, zem_luminanceQuantTbl[0].data(), 0)) {
    return log_failure(__func__, kLuminanceTableFailed);
  }
  if (!__zem_jpeg_enc_set_quant_table(je, zem_chrominanceQuantTbl[0].data(), 1)) {
    return log_failure(__func__, kChrominanceTableFailed);
  }
  return 1;
}

int __zem_jpeg_enc_set_quant_table(JEInfo* je, const uint8_t* base, int32_t slot) {
  EncQuantTbl* table = make_pooled<EncQuantTbl>(je);
  if (!table) return log_failure(__func__, kNoTableMemory);
  const int scale = scale_for(je->tables.quality);
  for (int i = 0; i < kBlockSize; ++i) {
    // Adding 50 rounds to nearest: 16 at quality 75 gives (16 * 50 + 50) / 100 = 8. At quality 100
    // the scale is 0, and the lower bound makes the whole table ones, which also keeps the divisor
    // above 0.
    table->values[i] = std::clamp((base[i] * scale + 50) / 100, 1, UINT8_MAX);
    compute_reciprocal(kDctGain * table->values[i], table->divisors + i);
  }
  je->tables.quant_tbl[slot] = table;
  return 1;
}

// The reciprocal is 2^bits / divisor with exactly 16 significant bits. Rounded up, it is exact
// enough by itself; rounded down, the dividend makes up for it by one.
int compute_reciprocal(uint16_t divisor, uint16_t* entry) {
  const bool exact = std::has_single_bit(divisor);
  // A power of two takes one bit less, or its reciprocal would be 2^16 and not fit the entry: 16
  // gives 2^19 / 16 = 32768.
  const int bits = flss(divisor) + (exact ? 14 : 15);
  const uint32_t remainder = (1u << bits) % divisor;
  const bool rounds_up = remainder > divisor / 2u;
  entry[kReciprocalRow] = (1u << bits) / divisor + rounds_up;
  // For 56, 2^21 / 56 rounds down to 37449. With x = 28, a correction of 28 gives 56 * 37449, just
  // under 2^21 and so 0; the extra one gives 57 * 37449 and the rounded quotient, 1.
  entry[kCorrectionRow] = divisor / 2 + (!exact && !rounds_up);
  // Multiplying by this and keeping the upper 16 of 32 bits equals a right shift by bits - 16.
  entry[kScaleRow] = 1u << (32 - bits);
  entry[kShiftRow] = bits - 16;
  return bits > 16;
}

int flss(uint16_t value) { return std::bit_width(value); }

}  // namespace xjpeg::enc
