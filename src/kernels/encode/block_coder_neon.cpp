// The block coder on NEON, which codes every coefficient at once and finds the non-zero ones by a
// table look-up.
#include "kernels/encode/block_coder.h"

#ifdef XJPEG_KERNELS_NEON
#include <arm_neon.h>

#include <array>
#include <cstddef>
#include <cstring>

namespace xjpeg {
namespace {

// The natural index of each zig-zag position, as the lanes of a byte look-up.
constexpr auto kZigzagLanes = [] {
  std::array<uint8_t, kBlockSize> lanes{};
  for (int p = 0; p < kBlockSize; ++p) lanes[p] = DORVJ_NATURAL_ORDER[p];
  return lanes;
}();

constexpr int kValueBits = 16;
// A size times this is the offset of its code in a row of EncDerivedTbl::value.
constexpr int kCodeShift = 3;
static_assert(sizeof(EncDerivedTbl::ValueCode) == 1 << kCodeShift);

// Codes all 64 coefficients first, eight lanes at a time, so that the walk only loads each value's
// size and bits. The sizes, as bytes and turned into zig-zag order, also give the mask.
class NeonCoefficients {
 public:
  explicit NeonCoefficients(const int16_t* block) {
    uint8x8_t sizes[kBlockSide];
    for (int row = 0; row < kBlockSide; ++row) {
      const int16x8_t values = vld1q_s16(block + ptrdiff_t{kBlockSide} * row);
      const int16x8_t unused =
          vreinterpretq_s16_u16(vclzq_u16(vreinterpretq_u16_s16(vabsq_s16(values))));
      // A negative value is coded as its one's complement: the value less one, cut to its size.
      const uint16x8_t complement =
          vreinterpretq_u16_s16(vsraq_n_s16(values, values, kValueBits - 1));
      const uint16x8_t size = vreinterpretq_u16_s16(vsubq_s16(vdupq_n_s16(kValueBits), unused));
      vst2q_u16(coded_ + ptrdiff_t{2 * kBlockSide} * row,
                {{vshlq_n_u16(size, kCodeShift),
                  vshlq_u16(vshlq_u16(complement, unused), vnegq_s16(unused))}});
      sizes[row] = vmovn_u16(size);
    }
    mask_ = zigzag_mask(sizes);
  }

  uint64_t mask() const { return mask_; }
  // The size comes as the offset of its code, so that the address is one addition.
  CodedCoefficient at(const EncDerivedTbl::ValueCode* run_codes, int natural) const {
    uint32_t coded;
    std::memcpy(&coded, coded_ + ptrdiff_t{2} * natural, sizeof coded);
    const auto* codes = reinterpret_cast<const uint8_t*>(run_codes);
    return {reinterpret_cast<const EncDerivedTbl::ValueCode*>(codes + (coded & 0xFF)),
            coded >> kValueBits};
  }

 private:
  // Group i of the zig-zag positions 8i to 8i + 7 as bytes, from the sizes by rows.
  static void turn(const uint8x8_t (&sizes)[kBlockSide], uint8x8_t (&groups)[kBlockSide]) {
#if defined(__aarch64__)
    const uint8x16x4_t table = {{vcombine_u8(sizes[0], sizes[1]), vcombine_u8(sizes[2], sizes[3]),
                                 vcombine_u8(sizes[4], sizes[5]), vcombine_u8(sizes[6], sizes[7])}};
    for (int i = 0; i < kBlockSide / 2; ++i) {
      const uint8x16_t zigzag = vqtbl4q_u8(table, vld1q_u8(kZigzagLanes.data() + 16 * i));
      groups[2 * i] = vget_low_u8(zigzag);
      groups[2 * i + 1] = vget_high_u8(zigzag);
    }
#else
    // A look-up reaches 32 bytes here: the first four rows, then the last four at indices past 32,
    // where the first look-up gave zero and the second keeps what the first found.
    const uint8x8x4_t top = {{sizes[0], sizes[1], sizes[2], sizes[3]}};
    const uint8x8x4_t bottom = {{sizes[4], sizes[5], sizes[6], sizes[7]}};
    const uint8x8_t half = vdup_n_u8(kBlockSize / 2);
    for (int i = 0; i < kBlockSide; ++i) {
      const uint8x8_t lanes = vld1_u8(kZigzagLanes.data() + ptrdiff_t{kBlockSide} * i);
      groups[i] = vtbx4_u8(vtbl4_u8(top, lanes), bottom, vsub_u8(lanes, half));
    }
#endif
  }

  // Lane j of group i, where it is not zero, becomes bit 63 - 8i - j.
  static uint64_t zigzag_mask(const uint8x8_t (&sizes)[kBlockSide]) {
    uint8x8_t groups[kBlockSide];
    turn(sizes, groups);
    for (uint8x8_t& group : groups) {
      group = vand_u8(vtst_u8(group, group), vcreate_u8(0x0102040810204080));
    }
    const uint8x8_t first =
        vpadd_u8(vpadd_u8(groups[0], groups[1]), vpadd_u8(groups[2], groups[3]));
    const uint8x8_t last = vpadd_u8(vpadd_u8(groups[4], groups[5]), vpadd_u8(groups[6], groups[7]));
    return vget_lane_u64(vreinterpret_u64_u8(vrev64_u8(vpadd_u8(first, last))), 0);
  }

  // First in the record, so that a load needs no offset. The offset of the code of each
  // coefficient's size, then its bits.
  alignas(16) uint16_t coded_[2 * kBlockSize];
  uint64_t mask_;
};

}  // namespace

#ifndef __aarch64__
[[gnu::target("arm")]]
#endif
uint8_t*
neon_encode_block(BitWriter* writer, uint8_t* next, const int16_t* block, int last_dc,
                  const EncDerivedTbl* dc, const EncDerivedTbl* ac) {
  return block_coder::encode_block<NeonCoefficients>(writer, next, block, last_dc, dc, ac);
}

}  // namespace xjpeg
#endif
