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
  NeonCoefficients(const int16_t* block, int last_dc) {
    uint8x8_t sizes[kBlockSide];
    for (int row = 0; row < kBlockSide; ++row) {
      int16x8_t values = vld1q_s16(block + ptrdiff_t{kBlockSide} * row);
      // The DC term is coded as its difference, which the lanes take too: the terms of 8-bit
      // samples lie within 2^11 of zero.
      if (row == 0) values = vsetq_lane_s16(block[0] - last_dc, values, 0);
      const int16x8_t unused =
          vreinterpretq_s16_u16(vclzq_u16(vreinterpretq_u16_s16(vabsq_s16(values))));
      // A negative value is coded as its one's complement: the value less one, cut to its size.
      const uint16x8_t complement =
          vreinterpretq_u16_s16(vsraq_n_s16(values, values, kValueBits - 1));
      const uint16x8_t size = vreinterpretq_u16_s16(vsubq_s16(vdupq_n_s16(kValueBits), unused));
      vst2q_u16(coded_ + ptrdiff_t{2 * kBlockSide} * row,
                {{vshlq_n_u16(size, kCodeShift), cut(complement, unused, size)}});
      sizes[row] = vmovn_u16(size);
    }
    mask_ = zigzag_mask(sizes);
  }

  uint64_t mask() const { return mask_; }
  CodedCoefficient dc(const EncDerivedTbl::ValueCode* codes) const { return at(codes, 0); }
  // The size comes as the offset of its code, so that the address is one addition.
  CodedCoefficient at(const EncDerivedTbl::ValueCode* run_codes, int natural) const {
    uint32_t coded;
    std::memcpy(&coded, coded_ + ptrdiff_t{2} * natural, sizeof coded);
    const auto* codes = reinterpret_cast<const uint8_t*>(run_codes);
    return {reinterpret_cast<const EncDerivedTbl::ValueCode*>(codes + (coded & 0xFF)),
            coded >> kValueBits};
  }

 private:
  // The low `size` bits of `bits`, where `unused` is 16 - `size`. dev bench ARCH --functions --case
  // "encode RGBA", instructions of the block coder on the generated picture: clearing the bits
  // above with a shifted mask costs armv8 132.11 M and armv7 179.24 M; shifting them out and back
  // costs armv8 136.06 M and armv7 174.75 M.
  static uint16x8_t cut(uint16x8_t bits, int16x8_t unused, uint16x8_t size) {
#if defined(__aarch64__)
    static_cast<void>(unused);
    return vbicq_u16(bits, vshlq_u16(vdupq_n_u16(0xFFFF), vreinterpretq_s16_u16(size)));
#else
    static_cast<void>(size);
    return vshlq_u16(vshlq_u16(bits, unused), vnegq_s16(unused));
#endif
  }

  // Lane j of group i, where it is not zero, becomes bit 63 - 8i - j. Each group is turned, tested
  // and weighed, then adjacent lanes are added until a byte of each group is left.
#if defined(__aarch64__)
  // Here two groups share a vector, which took the block coder from 140.01 M instructions to
  // 136.06 M (as measured for cut()).
  static uint64_t zigzag_mask(const uint8x8_t (&sizes)[kBlockSide]) {
    const uint8x16x4_t table = {{vcombine_u8(sizes[0], sizes[1]), vcombine_u8(sizes[2], sizes[3]),
                                 vcombine_u8(sizes[4], sizes[5]), vcombine_u8(sizes[6], sizes[7])}};
    uint8x16_t groups[kBlockSide / 2];
    for (int i = 0; i < kBlockSide / 2; ++i) {
      const uint8x16_t group = vqtbl4q_u8(table, vld1q_u8(kZigzagLanes.data() + 16 * i));
      groups[i] = vandq_u8(vtstq_u8(group, group), vcombine_u8(weights(), weights()));
    }
    const uint8x16_t quarters =
        vpaddq_u8(vpaddq_u8(groups[0], groups[1]), vpaddq_u8(groups[2], groups[3]));
    return to_mask(vget_low_u8(vpaddq_u8(quarters, quarters)));
  }
#else
  // Here two groups tested and weighed in one vector took 175.04 M, against 174.75 M apart.
  static uint64_t zigzag_mask(const uint8x8_t (&sizes)[kBlockSide]) {
    // A look-up reaches 32 bytes here: the first four rows, then the last four at indices past 32,
    // where the first look-up gave zero and the second keeps what the first found.
    const uint8x8x4_t top = {{sizes[0], sizes[1], sizes[2], sizes[3]}};
    const uint8x8x4_t bottom = {{sizes[4], sizes[5], sizes[6], sizes[7]}};
    const uint8x8_t half = vdup_n_u8(kBlockSize / 2);
    uint8x8_t groups[kBlockSide];
    for (int i = 0; i < kBlockSide; ++i) {
      const uint8x8_t lanes = vld1_u8(kZigzagLanes.data() + ptrdiff_t{kBlockSide} * i);
      const uint8x8_t group = vtbx4_u8(vtbl4_u8(top, lanes), bottom, vsub_u8(lanes, half));
      groups[i] = vand_u8(vtst_u8(group, group), weights());
    }
    const uint8x8_t first =
        vpadd_u8(vpadd_u8(groups[0], groups[1]), vpadd_u8(groups[2], groups[3]));
    const uint8x8_t last = vpadd_u8(vpadd_u8(groups[4], groups[5]), vpadd_u8(groups[6], groups[7]));
    return to_mask(vpadd_u8(first, last));
  }
#endif

  // Byte i of `bytes` holds zig-zag positions 8i to 8i + 7, the first in its top bit.
  static uint64_t to_mask(uint8x8_t bytes) {
    return vget_lane_u64(vreinterpret_u64_u8(vrev64_u8(bytes)), 0);
  }

  // The bit of each lane of a group, which the byte reversal of to_mask() brings to its place.
  static uint8x8_t weights() { return vcreate_u8(0x0102040810204080); }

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
