// The corner transform on NEON. The column pass runs on the corner's four columns at once; the row
// pass makes each row's eight samples from its four inputs by lane-indexed multiply-adds, so that
// neither pass needs a transpose. All sums are in 32 bits and exact, and the narrowings between
// and after the passes round and saturate as libjpeg-turbo's NEON kernel does.
//
// Both are written in assembly: the compiler's forms of the same intrinsics spilled callee-saved
// registers and reloaded constants, 163 instructions a block on arm64 and about 205 on armv7.
// These take 143 and 146 with the test that picks the block, where libjpeg-turbo's kernel spends
// 299 and 219 on any block (counted from the code, and under qemu on a 5184x3456 photo).
#include "kernels/decode/corner_idct.h"

#ifdef XJPEG_KERNELS_NEON

#include <arm_neon.h>

#include <cstddef>

#include "kernels/decode/block_idct.h"
#include "kernels/decode/idct_passes.h"
#include "pixel/color.h"

namespace xjpeg {
namespace {

constexpr int kCorner = 4;

constexpr int kFirstDrop = kConstantBits - kKeptBits;
constexpr int kSecondDrop = kConstantBits + kKeptBits + kGainBits;

// The row pass keeps the upper half of each 32-bit sum, then drops the rest with rounding: the
// same as one rounded shift, since the floor of a floor is the floor of the whole quotient. A
// row's inputs are below 2^15 and the magnitudes of its constants sum to less than 40000, so a
// half-sum stays below 20000.
constexpr int kHalfBits = 16;
constexpr int kLastDrop = kSecondDrop - kHalfBits;
static_assert(kLastDrop > 0);

// The level shift, added to the samples as signed bytes: the same as adding it to the sums before
// an unsigned narrowing, since it is a whole number of output steps and the half-sums cannot wrap.
constexpr uint8_t kCentre = kLevelShift;

// The eight-point transform's constants where inputs 4 to 7 are zero, 13 fractional bits. Output
// i of a line is even[i] + odd[i], output 7 - i is even[i] - odd[i], where
//   even[i] = 8192 x0 + even[i] x2,   odd[i] = odd1[i] x1 + odd3[i] x3.
// The row pass takes each vector whole; the column pass takes their lanes one at a time. On arm64
// the table look-ups that put each of two rows in order at the store come after them, so that one
// address reaches all.
struct alignas(16) ConstantTable {
  int16_t even[kCorner], odd1[kCorner], odd3[kCorner];
  uint8_t order[2][kBlockSide];
};
constexpr int16_t kUnit = 1 << kConstantBits;
constexpr ConstantTable kConstants = {
    .even = {10703, 4433, -4433, -10703},
    .odd1 = {11363, 9633, 6437, 2260},
    .odd3 = {9633, -2259, -11362, -6436},
    .order = {{0, 1, 2, 3, 7, 6, 5, 4}, {8, 9, 10, 11, 15, 14, 13, 12}},
};

#if defined(__aarch64__)

// Whether every coefficient outside the corner is zero.
XJPEG_INLINE bool takes(const int16_t* coef) {
  const int16x8_t top =
      vorrq_s16(vorrq_s16(vld1q_s16(coef), vld1q_s16(coef + kBlockSide)),
                vorrq_s16(vld1q_s16(coef + 2 * kBlockSide), vld1q_s16(coef + 3 * kBlockSide)));
  const int16x8_t bottom =
      vorrq_s16(vorrq_s16(vld1q_s16(coef + 4 * kBlockSide), vld1q_s16(coef + 5 * kBlockSide)),
                vorrq_s16(vld1q_s16(coef + 6 * kBlockSide), vld1q_s16(coef + 7 * kBlockSide)));
  // The right halves of the top rows, twice, beside the bottom rows.
  const uint64x2_t outside =
      vorrq_u64(vreinterpretq_u64_s16(bottom), vdupq_laneq_u64(vreinterpretq_u64_s16(top), 1));
  return vmaxvq_u32(vreinterpretq_u32_u64(outside)) == 0;
}

// The passes and the stores. A lane that a multiply takes by index must lie in v0 to v15.
// Registers:
//   v0-v3    the corner's rows 0 to 3; dequantised, x0 to x3; then the column pass's lines, two a
//            register: 0 and 7 in v0, 1 and 6 in v1, 2 and 5 in v2, 3 and 4 in v3
//   v4-v5    multipliers, then sums; v16-v24 sums
//   v6, v7   kConstants' vectors even and odd1, and odd3, whose lanes the column pass takes
//   v25-v27  the same vectors for the row pass; v28, v29 its orders; v30 kUnit; v31 kCentre
// clang-format off
#define XJPEG_ROW_SUMS(even, odd, x0, x1, x2, x3) \
  "smull  " even ".4s, v25.4h, " x2 "\n"          \
  "smlal  " even ".4s, v30.4h, " x0 "\n"          \
  "smull  " odd ".4s, v26.4h, " x1 "\n"           \
  "smlal  " odd ".4s, v27.4h, " x3 "\n"
#define XJPEG_LOW_LANES(line) line ".h[0]", line ".h[1]", line ".h[2]", line ".h[3]"
#define XJPEG_HIGH_LANES(line) line ".h[4]", line ".h[5]", line ".h[6]", line ".h[7]"
#define XJPEG_ROW_PAIR(first, second, offset)    \
  XJPEG_ROW_SUMS("v4", "v5", first)              \
  XJPEG_ROW_SUMS("v16", "v17", second)           \
  "addhn  v18.4h, v4.4s, v5.4s\n"                \
  "subhn2 v18.8h, v4.4s, v5.4s\n"                \
  "addhn  v19.4h, v16.4s, v17.4s\n"              \
  "subhn2 v19.8h, v16.4s, v17.4s\n"              \
  "sqrshrn  v20.8b, v18.8h, #2\n"                \
  "sqrshrn2 v20.16b, v19.8h, #2\n"               \
  "eor    v20.16b, v20.16b, v31.16b\n"           \
  "tbl    v21.8b, {v20.16b}, v28.8b\n"           \
  "tbl    v20.8b, {v20.16b}, v29.8b\n"           \
  "ldp    x5, x6, [%[rows], #" offset "]\n"      \
  "str    d21, [x5, %[column]]\n"                \
  "str    d20, [x6, %[column]]\n"
// clang-format on

XJPEG_INLINE void passes(const int16_t* multipliers, const int16_t* coef, uint8_t* const* rows,
                         uint32_t column) {
  static_assert(kFirstDrop == 11 && kLastDrop == 2 && kConstantBits == 13);
  static_assert(kUnit == 0x20 << 8 && kCentre == 0x80);
  static_assert(offsetof(ConstantTable, odd3) == 16 && offsetof(ConstantTable, order) == 24);
  asm volatile(
      "ld1    {v0.8h, v1.8h, v2.8h, v3.8h}, [%[coef]]\n"
      "ld1    {v4.8h, v5.8h, v6.8h, v7.8h}, [%[multipliers]]\n"
      "mul    v0.4h, v0.4h, v4.4h\n"
      "mul    v1.4h, v1.4h, v5.4h\n"
      "mul    v2.4h, v2.4h, v6.4h\n"
      "mul    v3.4h, v3.4h, v7.4h\n"
      "ldr    q6, [%[constants]]\n"
      "ldr    d7, [%[constants], #16]\n"
      "ld1    {v25.4h, v26.4h, v27.4h, v28.4h}, [%[constants]]\n"
      "ldr    d29, [%[constants], #32]\n"
      "movi   v30.4h, #0x20, lsl #8\n"
      "movi   v31.16b, #0x80\n"
      // The even sums e0 to e3 in v17, v18, v16, v5.
      "sshll  v4.4s, v0.4h, #13\n"
      "smull  v5.4s, v2.4h, v6.h[0]\n"
      "smull  v16.4s, v2.4h, v6.h[1]\n"
      "add    v17.4s, v4.4s, v5.4s\n"
      "sub    v5.4s, v4.4s, v5.4s\n"
      "add    v18.4s, v4.4s, v16.4s\n"
      "sub    v16.4s, v4.4s, v16.4s\n"
      // The odd sums o0 to o3 in v19 to v22.
      "smull  v19.4s, v1.4h, v6.h[4]\n"
      "smlal  v19.4s, v3.4h, v7.h[0]\n"
      "smull  v20.4s, v1.4h, v6.h[5]\n"
      "smlal  v20.4s, v3.4h, v7.h[1]\n"
      "smull  v21.4s, v1.4h, v6.h[6]\n"
      "smlal  v21.4s, v3.4h, v7.h[2]\n"
      "smull  v22.4s, v1.4h, v6.h[7]\n"
      "smlal  v22.4s, v3.4h, v7.h[3]\n"
      // Lines i and 7 - i from e[i] +- o[i].
      "add    v23.4s, v17.4s, v19.4s\n"
      "sub    v24.4s, v17.4s, v19.4s\n"
      "rshrn  v0.4h, v23.4s, #11\n"
      "rshrn2 v0.8h, v24.4s, #11\n"
      "add    v23.4s, v18.4s, v20.4s\n"
      "sub    v24.4s, v18.4s, v20.4s\n"
      "rshrn  v1.4h, v23.4s, #11\n"
      "rshrn2 v1.8h, v24.4s, #11\n"
      "add    v23.4s, v16.4s, v21.4s\n"
      "sub    v24.4s, v16.4s, v21.4s\n"
      "rshrn  v2.4h, v23.4s, #11\n"
      "rshrn2 v2.8h, v24.4s, #11\n"
      "add    v23.4s, v5.4s, v22.4s\n"
      "sub    v24.4s, v5.4s, v22.4s\n"
      "rshrn  v3.4h, v23.4s, #11\n"
      "rshrn2 v3.8h, v24.4s, #11\n" XJPEG_ROW_PAIR(XJPEG_LOW_LANES("v0"), XJPEG_LOW_LANES("v1"),
                                                   "0")
          XJPEG_ROW_PAIR(XJPEG_LOW_LANES("v2"), XJPEG_LOW_LANES("v3"), "16")
              XJPEG_ROW_PAIR(XJPEG_HIGH_LANES("v3"), XJPEG_HIGH_LANES("v2"), "32")
                  XJPEG_ROW_PAIR(XJPEG_HIGH_LANES("v1"), XJPEG_HIGH_LANES("v0"), "48")
      :
      : [coef] "r"(coef), [multipliers] "r"(multipliers), [constants] "r"(&kConstants),
        [rows] "r"(rows), [column] "r"(static_cast<uint64_t>(column))
      : "memory", "x5", "x6", "v0", "v1", "v2", "v3", "v4", "v5", "v6", "v7", "v16", "v17", "v18",
        "v19", "v20", "v21", "v22", "v23", "v24", "v25", "v26", "v27", "v28", "v29", "v30", "v31");
}

#undef XJPEG_LOW_LANES
#undef XJPEG_HIGH_LANES

// Transforms the block and returns true if takes() does, else writes nothing and returns false.
XJPEG_INLINE bool transform(const void* table, const int16_t* coef, uint8_t* const* rows,
                            uint32_t column) {
  if (!takes(coef)) return false;
  passes(static_cast<const int16_t*>(table), coef, rows, column);
  return true;
}

XJPEG_INLINE void transform_untested(const void* table, const int16_t* coef, uint8_t* const* rows,
                                     uint32_t column) {
  passes(static_cast<const int16_t*>(table), coef, rows, column);
}

#else

// The same on armv7, with the test of takes() in the same block, since the compiler passes its
// result through the stack. A 16-bit lane that a multiply takes by index must lie in d0 to
// d7, and q4 to q7 are the caller's. Registers:
//   q8-q15              the block's rows 0 to 7, for the test
//   d16, d18, d20, d22  the corner's rows 0 to 3, dequantised: x0 to x3
//   d0-d2               kConstants' vectors even, odd1 and odd3, whose lanes the column pass takes
//   d0-d7               then the column pass's lines 0 to 7, whose lanes the row pass takes
//   d24-d26             the same vectors for the row pass; d27 kUnit; q15 kCentre
//   q8-q14, q2, q3      sums
// clang-format off
#define XJPEG_ROW_SUMS(even, odd, line)                \
  "vmull.s16 " even ", d24, " line "[2]\n"             \
  "vmlal.s16 " even ", d27, " line "[0]\n"             \
  "vmull.s16 " odd ", d25, " line "[1]\n"              \
  "vmlal.s16 " odd ", d26, " line "[3]\n"
#define XJPEG_ROW_PAIR(first, second, offset)           \
  XJPEG_ROW_SUMS("q8", "q9", first)                     \
  XJPEG_ROW_SUMS("q10", "q11", second)                  \
  "vaddhn.i32 d28, q8, q9\n"                            \
  "vsubhn.i32 d29, q8, q9\n"                            \
  "vrev64.16 d29, d29\n"                                \
  "vaddhn.i32 d16, q10, q11\n"                          \
  "vsubhn.i32 d17, q10, q11\n"                          \
  "vrev64.16 d17, d17\n"                                \
  "vqrshrn.s16 d28, q14, #2\n"                          \
  "vqrshrn.s16 d29, q8, #2\n"                           \
  "veor q14, q14, q15\n"                                \
  "ldrd %[first], %[second], [%[rows], #" offset "]\n"  \
  "add %[first], %[first], %[column]\n"                 \
  "add %[second], %[second], %[column]\n"               \
  "vst1.8 {d28}, [%[first]]\n"                          \
  "vst1.8 {d29}, [%[second]]\n"
// Lines i and 7 - i from e[i] and o[i], through q9 and q11.
#define XJPEG_LINES(even, odd, line, opposite)          \
  "vadd.i32 q9, " even ", " odd "\n"                    \
  "vsub.i32 q11, " even ", " odd "\n"                   \
  "vrshrn.i32 " line ", q9, #11\n"                      \
  "vrshrn.i32 " opposite ", q11, #11\n"
// clang-format on

// The passes, from the corner's rows 0 to 3 in d16 to d23.
// clang-format off
#define XJPEG_PASSES \
      "vld1.16 {d24-d27}, [%[multipliers]]!\n" \
      "vld1.16 {d28-d31}, [%[multipliers]]\n" \
      "vld1.16 {d0-d2}, [%[constants]]\n" \
      "vmul.i16 d16, d16, d24\n" \
      "vmul.i16 d18, d18, d26\n" \
      "vmul.i16 d20, d20, d28\n" \
      "vmul.i16 d22, d22, d30\n" \
      /* The even sums e0 to e3 in q8, q10, q14, q13. */ \
      "vshll.s16 q12, d16, #13\n" \
      "vmull.s16 q13, d20, d0[0]\n" \
      "vmull.s16 q14, d20, d0[1]\n" \
      "vadd.i32 q8, q12, q13\n" \
      "vsub.i32 q13, q12, q13\n" \
      "vadd.i32 q10, q12, q14\n" \
      "vsub.i32 q14, q12, q14\n" \
      /* The odd sums o0 to o3 in q12, q15, q2, q3. */ \
      "vmull.s16 q12, d18, d1[0]\n" \
      "vmlal.s16 q12, d22, d2[0]\n" \
      "vmull.s16 q15, d18, d1[1]\n" \
      "vmlal.s16 q15, d22, d2[1]\n" \
      "vmull.s16 q2, d18, d1[2]\n" \
      "vmlal.s16 q2, d22, d2[2]\n" \
      "vmull.s16 q3, d18, d1[3]\n" \
      "vmlal.s16 q3, d22, d2[3]\n" \
      /* In this order each line lands in a register whose sums are spent. */ \
      XJPEG_LINES("q14", "q2", "d2", "d5") \
      XJPEG_LINES("q13", "q3", "d3", "d4") \
      XJPEG_LINES("q8", "q12", "d0", "d7") \
      XJPEG_LINES("q10", "q15", "d1", "d6") \
      "vld1.16 {d24-d26}, [%[constants]]\n" \
      "vmov.i16 d27, #0x2000\n" \
      "vmov.i8 q15, #0x80\n" \
      XJPEG_ROW_PAIR("d0", "d1", "0") \
      XJPEG_ROW_PAIR("d2", "d3", "8") \
      XJPEG_ROW_PAIR("d4", "d5", "16") \
      XJPEG_ROW_PAIR("d6", "d7", "24")
// clang-format on

XJPEG_INLINE bool transform(const void* table, const int16_t* coef, uint8_t* const* rows,
                            uint32_t column) {
  static_assert(kFirstDrop == 11 && kLastDrop == 2 && kConstantBits == 13);
  static_assert(kUnit == 0x2000 && kCentre == 0x80);
  uint8_t* first;
  uint8_t* second;
  asm volatile goto(
      "vld1.16 {d16-d19}, [%[coef]]!\n"
      "vld1.16 {d20-d23}, [%[coef]]!\n"
      "vld1.16 {d24-d27}, [%[coef]]!\n"
      "vld1.16 {d28-d31}, [%[coef]]\n"
      "vorr q12, q12, q13\n"
      "vorr q14, q14, q15\n"
      "vorr q12, q12, q14\n"
      "vorr d27, d19, d21\n"
      "vorr d26, d23, d17\n"
      "vorr d24, d24, d25\n"
      "vorr d27, d27, d26\n"
      "vorr d24, d24, d27\n"
      "vmov %[first], %[second], d24\n"
      "orrs %[first], %[first], %[second]\n"
      "bne %l[outside]\n" XJPEG_PASSES
      : [coef] "+r"(coef), [multipliers] "+r"(table), [first] "=&r"(first), [second] "=&r"(second)
      : [constants] "r"(&kConstants), [rows] "r"(rows), [column] "r"(column)
      : "cc", "memory", "d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7", "d16", "d17", "d18", "d19",
        "d20", "d21", "d22", "d23", "d24", "d25", "d26", "d27", "d28", "d29", "d30", "d31"
      : outside);
  return true;
outside:
  return false;
}

XJPEG_INLINE void transform_untested(const void* table, const int16_t* coef, uint8_t* const* rows,
                                     uint32_t column) {
  uint8_t* first;
  uint8_t* second;
  asm volatile(
      "vld1.16 {d16-d19}, [%[coef]]!\n"
      "vld1.16 {d20-d23}, [%[coef]]\n" XJPEG_PASSES
      : [coef] "+r"(coef), [multipliers] "+r"(table), [first] "=&r"(first), [second] "=&r"(second)
      : [constants] "r"(&kConstants), [rows] "r"(rows), [column] "r"(column)
      : "memory", "d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7", "d16", "d17", "d18", "d19", "d20",
        "d21", "d22", "d23", "d24", "d25", "d26", "d27", "d28", "d29", "d30", "d31");
}

#undef XJPEG_PASSES
#undef XJPEG_LINES

#endif

#undef XJPEG_ROW_SUMS
#undef XJPEG_ROW_PAIR

}  // namespace

bool neon::corner_idct(const void* table, const int16_t* coef, uint8_t* const* rows,
                       uint32_t column) {
  return transform(table, coef, rows, column);
}

void neon::corner_only(const void* table, const int16_t* coef, uint8_t* const* rows,
                       uint32_t column) {
  transform_untested(table, coef, rows, column);
}

void neon::corner_or_accurate(const void* table, const int16_t* coef, uint8_t* const* rows,
                              uint32_t column) {
  if (!transform(table, coef, rows, column)) jsimd_idct_islow_neon(table, coef, rows, column);
}

}  // namespace xjpeg

#endif
