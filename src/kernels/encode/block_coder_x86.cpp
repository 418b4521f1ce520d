// The block coder on AVX2: the coefficients are coded ahead of the walk, and a mask of the
// non-zero ones in zig-zag order, made by byte shuffles, leads it from the lowest position up.
#include "kernels/cpu.h"
#include "kernels/encode/block_coder.h"

#ifdef XJPEG_KERNELS_X86
#include <immintrin.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

// Everything below is compiled for AVX2 and the bit instructions that came with it; the headers
// above are not, as they are shared with code for every processor.
XJPEG_BEGIN_TARGET("avx2,bmi,bmi2,lzcnt")

namespace xjpeg {
namespace {

constexpr int kLane = 16;                        // bytes of a 128-bit lane
constexpr size_t kRowBytes = 2 * size_t{kLane};  // bytes of a register, and of a half mask
constexpr uint8_t kNoByte = 0x80;                // a shuffle index that gives zero
constexpr int kRunShift = 4;                     // a run times 16 plus a size is the symbol
constexpr int kMaskHalves = 2;                   // zig-zag positions 0 to 31, then 32 to 63
constexpr int kFlagLanes = 4;                    // the lanes of the two registers of byte flags

constexpr int kValueBits = 16;
constexpr int kWordBits = 32;

// Each coefficient's magnitude, whose bit count is its size, and its value bits: a negative value
// less one, as T.81 F.1.2.1 codes it. A 32-bit load of the bits takes its neighbour's too, which
// the mask of the size clears, so they have room for one more, set to zero.
struct CodedBlock {
  alignas(32) uint16_t magnitudes[kBlockSize];
  alignas(32) uint16_t bits[kBlockSize + 2];
};

// The packs of 16-bit lanes into bytes do the same to the halves of two registers: bytes 8 to 15
// of a register of flags come from the second register, 16 to 23 from the first.
constexpr int flag_byte_of_natural(int natural) {
  const int group = natural / 32, eighth = natural / 8 % 4;
  const int swapped = eighth == 1 ? 2 : eighth == 2 ? 1 : eighth;
  return group * 32 + swapped * 8 + natural % 8;
}

// For each half of the mask and each lane of flags, the shuffle that brings that lane's flags to
// the zig-zag positions of the half, with zero elsewhere.
constexpr auto kGathers = [] {
  std::array<std::array<std::array<uint8_t, kRowBytes>, kFlagLanes>, kMaskHalves> gathers{};
  for (int half = 0; half < kMaskHalves; ++half) {
    for (int lane = 0; lane < kFlagLanes; ++lane) {
      for (int j = 0; j < 2 * kLane; ++j) {
        const int from = flag_byte_of_natural(DORVJ_NATURAL_ORDER[2 * kLane * half + j]);
        gathers[half][lane][j] = from / kLane == lane ? from % kLane : kNoByte;
      }
    }
  }
  return gathers;
}();

XJPEG_INLINE __m256i load(const void* from) {
  return _mm256_loadu_si256(static_cast<const __m256i*>(from));
}

// Codes every coefficient, and returns the mask, bit p set where zig-zag position p is not zero.
XJPEG_INLINE uint64_t code_coefficients(const int16_t* block, CodedBlock& coded) {
  __m256i rows[kBlockSize / kLane];
  for (size_t i = 0; i < kBlockSize / kLane; ++i) {
    rows[i] = load(block + kLane * i);
    const __m256i bits = _mm256_add_epi16(rows[i], _mm256_srai_epi16(rows[i], kValueBits - 1));
    _mm256_store_si256(reinterpret_cast<__m256i*>(coded.magnitudes + kLane * i),
                       _mm256_abs_epi16(rows[i]));
    _mm256_store_si256(reinterpret_cast<__m256i*>(coded.bits + kLane * i), bits);
  }
  coded.bits[kBlockSize] = 0;
  // Saturation keeps a value that is not zero so.
  const __m256i first = _mm256_packs_epi16(rows[0], rows[1]);
  const __m256i second = _mm256_packs_epi16(rows[2], rows[3]);
  const __m256i lanes[kFlagLanes] = {_mm256_permute2x128_si256(first, first, 0x00),
                                     _mm256_permute2x128_si256(first, first, 0x11),
                                     _mm256_permute2x128_si256(second, second, 0x00),
                                     _mm256_permute2x128_si256(second, second, 0x11)};
  uint64_t zeros = 0;
#pragma GCC unroll 2
  for (int half = 0; half < kMaskHalves; ++half) {
    const auto gather = [&](int lane) {
      return _mm256_shuffle_epi8(lanes[lane], load(kGathers[half][lane].data()));
    };
    const __m256i gathered = _mm256_or_si256(_mm256_or_si256(gather(0), gather(1)),
                                             _mm256_or_si256(gather(2), gather(3)));
    const auto found = static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(gathered, _mm256_setzero_si256())));
    zeros |= uint64_t{found} << 2 * kLane * half;
  }
  return ~zeros;
}

}  // namespace

// The walk takes the lowest position left, which tzcnt finds and blsr clears, each one
// instruction that does not wait on the other.
uint8_t* avx2_encode_block(BitWriter* shared, uint8_t* next, const int16_t* block, int last_dc,
                           const EncDerivedTbl* dc, const EncDerivedTbl* ac) {
  CodedBlock coded;
  uint64_t mask = code_coefficients(block, coded) & ~uint64_t{1};
  BitWriter writer = *shared;
  writer.next = next;
  const CodedValue dc_value = coded_value(block[0] - last_dc);
  block_coder::put_value(writer, dc->value[dc_value.size], dc_value.bits);

  // Of the pointers' width, so that indices need no widening. A magnitude's leading zeros in 32
  // bits are 32 less its size, so the codes are found from 32 places on, less those zeros, and the
  // value bits under a mask shifted by them: two instructions fewer than with the size.
  const EncDerivedTbl::ValueCode* const codes = ac->value;
  const EncDerivedTbl::ValueCode* const sized_codes = codes + kWordBits;
  size_t after = 1;  // the zig-zag position after the last coefficient coded
  while (mask != 0) {
    const size_t position = std::countr_zero(mask);
    mask &= mask - 1;
    size_t run = position - after;
    after = position + 1;
    if (run > kMaxZeroRun) [[unlikely]] {
      for (; run > kMaxZeroRun; run -= kMaxZeroRun + 1) {
        block_coder::put_value(writer, codes[kSixteenZeros], 0);
      }
    }
    const size_t natural = DORVJ_NATURAL_ORDER[position];
    const int64_t unused = _lzcnt_u32(coded.magnitudes[natural]);  // above 16
    uint32_t bits;
    std::memcpy(&bits, coded.bits + natural, sizeof bits);
    block_coder::put_value(writer, sized_codes[static_cast<int64_t>(run << kRunShift) - unused],
                           bits & ~uint32_t{0} >> unused);
  }
  if (after != kBlockSize) block_coder::put_value(writer, ac->value[kEndOfBlock], 0);
  writer.settle();
  // Member by member: the compiler would otherwise join the stores through the stack, and the
  // wide load that joins them waits for the narrow stores before it to reach the cache.
  shared->bits = writer.bits;
  shared->free_bits = writer.free_bits;
  return writer.next;
}

}  // namespace xjpeg

XJPEG_END_TARGET
#endif
