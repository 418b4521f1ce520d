// The encoder's inner loops that exist once per processor. Every set gives the same results.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/cpu.h"
#include "kernels/encode/bit_writer.h"
#include "kernels/encode/ycc_420.h"
#include "pixel/zigzag.h"

namespace xjpeg {

// A divisor table has four rows of one 16-bit entry per coefficient; these are their offsets.
// A quantiser either multiplies by the scale or shifts by the shift.
inline constexpr int kReciprocalRow = 0 * kBlockSize;
inline constexpr int kCorrectionRow = 1 * kBlockSize;
inline constexpr int kScaleRow = 2 * kBlockSize;
inline constexpr int kShiftRow = 3 * kBlockSize;
inline constexpr int kDivisorTableSize = 4 * kBlockSize;

// Blocks, divisor tables and sample rows lie on 32-byte boundaries, and sample rows are padded to a
// multiple of 32 bytes. Input pixels need neither.
struct EncodeKernels {
  // Converts `rows` rows of 4-byte pixels by the JFIF formulas into the rows from `first_row` on of
  // the three planes Y, Cb and Cr.
  using RgbToYcc = void(uint32_t width, const uint8_t* const* pixels, uint8_t* const* const* planes,
                        uint32_t first_row, int rows);
  // Copies 8 x 8 samples into a block, less 128.
  using LevelShift = void(const uint8_t* const* rows, uint32_t column, int16_t* block);
  // Transforms consecutive blocks in place; see forward_dct.h.
  using ForwardDct = void(int16_t* blocks, uint32_t count);
  // Divides, rounding halves away from zero. `out` may be `in`.
  using Quantize = void(int16_t* out, const uint16_t* divisors, const int16_t* in);
  // The three steps above for `count` blocks side by side, from `column` on, into consecutive
  // blocks: the one that the encoder calls.
  using Transform = void(const uint8_t* const* rows, uint32_t column, const uint16_t* divisors,
                         int16_t* blocks, uint32_t count);
  // Huffman-codes a block (T.81 F.1.2) at `next`, not at writer->next, and returns the new end.
  using EncodeBlock = uint8_t*(BitWriter* writer, uint8_t* next, const int16_t* block, int last_dc,
                               const EncDerivedTbl* dc, const EncDerivedTbl* ac);

  RgbToYcc* rgbx_to_ycc;
  RgbToYcc* bgrx_to_ycc;
  // The same with the chroma averaged as the encoder's 4:2:0 takes it; or null, where the steps are
  // apart.
  RgbToYcc420* rgbx_to_ycc_420;
  RgbToYcc420* bgrx_to_ycc_420;
  LevelShift* level_shift;
  ForwardDct* forward_dct;
  Quantize* quantize;
  Transform* transform;
  EncodeBlock* encode_block;
};

// A Transform of a set whose kernels do the steps one by one: each over all the blocks, so that
// the processor may overlap blocks.
template <EncodeKernels::LevelShift* kLevelShift, EncodeKernels::ForwardDct* kForwardDct,
          EncodeKernels::Quantize* kQuantize>
void transform_in_steps(const uint8_t* const* rows, uint32_t column, const uint16_t* divisors,
                        int16_t* blocks, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    kLevelShift(rows, column + kBlockSide * i, blocks + size_t{kBlockSize} * i);
  }
  kForwardDct(blocks, count);
  for (int16_t* block = blocks; block < blocks + size_t{kBlockSize} * count; block += kBlockSize) {
    kQuantize(block, divisors, block);
  }
}

extern const EncodeKernels kPortableEncodeKernels;

#if defined(XJPEG_KERNELS_X86)
// The level shift on AVX2, and the transform of the AVX2 set, which shifts each block apart, since
// the DCT takes two blocks at a time.
EncodeKernels::LevelShift avx2_level_shift;
EncodeKernels::Transform avx2_transform;

extern const EncodeKernels kSse2EncodeKernels;
extern const EncodeKernels kAvx2EncodeKernels;
// One of the two, chosen once, when the library loads: the encoder asks for a kernel of each
// block, and a test of the processor there would cost a load and a branch each time.
extern const EncodeKernels& kEncodeKernels;
inline const EncodeKernels& encode_kernels() { return kEncodeKernels; }
#elif defined(XJPEG_KERNELS_NEON)
extern const EncodeKernels kNeonEncodeKernels;
inline const EncodeKernels& encode_kernels() { return kNeonEncodeKernels; }
#else
inline const EncodeKernels& encode_kernels() { return kPortableEncodeKernels; }
#endif

}  // namespace xjpeg
