// From a quality number to quantisation tables, and from those to divisors for the quantiser.
#pragma once

#include "encoder/state.h"

namespace xjpeg::enc {

inline constexpr int kMinQuality = 1;
inline constexpr int kMaxQuality = 100;

// Row 0 is table K.1 or K.2 of T.81, the base of every quality. The other rows, which the encoder
// does not read, fall from there to all ones.
using BaseTables = std::array<std::array<uint8_t, kBlockSize>, 15>;
XJPEG_API const BaseTables zem_luminanceQuantTbl;
XJPEG_API const BaseTables zem_chrominanceQuantTbl;

// Clamps the record's quality and builds its tables: the caller's, or the two above. A negative
// quality counts as the highest. Returns 1, or 0 when memory runs out.
XJPEG_API int __zem_jpeg_enc_set_quality(JEInfo* je);

// Builds table `slot` from `base` at the record's quality. Results as above.
XJPEG_API int __zem_jpeg_enc_set_quant_table(JEInfo* je, const uint8_t* base, int32_t slot);

// Fills one column of a divisor table, so that ((x + correction) * reciprocal) >> (16 + shift) is
// x / divisor rounded to nearest. Returns whether the shift is above 0.
XJPEG_API int compute_reciprocal(uint16_t divisor, uint16_t* entry);

// The position of the highest set bit, counting from 1; 0 for 0.
XJPEG_API int flss(uint16_t value);

}  // namespace xjpeg::enc
