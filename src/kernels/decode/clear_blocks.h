// Clears blocks of coefficients, as every MCU needs before it is decoded.
//
// The C library's memset on 32-bit ARM stores a word at a time, and the compiler's form of a loop
// of vector stores writes 8 bytes an instruction there, 20 instructions a block. The NEON forms
// here store 32 bytes an instruction on armv7 and 64 on arm64: 6 and 4 instructions a block,
// counted from the code. On x86 the C library stores wider vectors than these, and stays.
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
#elif defined(XJPEG_KERNELS_NEON)
  static_assert(kBlockSize * sizeof(int16_t) == 128);
  if (count == 0) return;
#if defined(__aarch64__)
  asm volatile(
      "movi v0.16b, #0\n"
      "movi v1.16b, #0\n"
      "movi v2.16b, #0\n"
      "movi v3.16b, #0\n"
      "1:\n"
      "st1 {v0.8h, v1.8h, v2.8h, v3.8h}, [%[at]], #64\n"
      "st1 {v0.8h, v1.8h, v2.8h, v3.8h}, [%[at]], #64\n"
      "subs %[count], %[count], #1\n"
      "b.ne 1b\n"
      : [at] "+r"(blocks), [count] "+r"(count)
      :
      : "cc", "memory", "v0", "v1", "v2", "v3");
#else
  asm volatile(
      "vmov.i8 q8, #0\n"
      "vmov.i8 q9, #0\n"
      "1:\n"
      "vst1.16 {d16-d19}, [%[at]:128]!\n"
      "vst1.16 {d16-d19}, [%[at]:128]!\n"
      "vst1.16 {d16-d19}, [%[at]:128]!\n"
      "vst1.16 {d16-d19}, [%[at]:128]!\n"
      "subs %[count], %[count], #1\n"
      "bne 1b\n"
      : [at] "+r"(blocks), [count] "+r"(count)
      :
      : "cc", "memory", "d16", "d17", "d18", "d19");
#endif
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
