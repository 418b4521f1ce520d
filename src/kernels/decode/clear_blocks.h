// Clears blocks of coefficients, as every MCU needs before it is decoded.
//
// The C library's memset on 32-bit ARM stores a word at a time: three times the instructions of
// these vector stores, and about 7 % of a full-size decode. On x86 it stores wider vectors than
// these, and stays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kernels/cpu.h"
#include "pixel/zigzag.h"

namespace xjpeg {

// `blocks` lies on a 16-byte boundary.
XJPEG_INLINE void clear_blocks(int16_t* blocks, size_t count) {
#if defined(XJPEG_KERNELS_X86)
  std::memset(blocks, 0, count * kBlockSize * sizeof(int16_t));
#else
  using Lanes [[gnu::vector_size(16), gnu::may_alias]] = int16_t;
  constexpr int kLanesInBlock = kBlockSize * sizeof(int16_t) / sizeof(Lanes);
  auto* lanes = reinterpret_cast<Lanes*>(blocks);
  for (size_t b = 0; b < count; ++b, lanes += kLanesInBlock) {
#pragma GCC unroll 8
    for (int i = 0; i < kLanesInBlock; ++i) lanes[i] = Lanes{};
    asm volatile("");  // or the compiler turns the loop back into a call to memset
  }
#endif
}

}  // namespace xjpeg
