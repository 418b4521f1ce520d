// The ways of decoding that differ by processor, each chosen here once with the measurement that
// decided it. The decoder names a way (pairs of codes, a band walk, a refill pattern) and never a
// processor; every way is compiled and tested on every machine, and this file only says which one
// the real path takes.
#pragma once

#include "kernels/bit_scan.h"
#include "kernels/cpu.h"

namespace xjpeg {

// Whether sequential decodes of whole blocks take two AC codes a look-up where a table resolves
// both. On x86 the decode waits on its chain of look-ups, of which pairs take out nearly half, and
// photos at quality 90 decode 5 to 10 per cent faster. On ARM, where the benchmark counts
// instructions, the longer loop costs 5 to 13 per cent more of them.
inline constexpr bool kDecodesInPairs = kX86;

// Whether a register that holds two resolved codes and a look refills before every other AC code
// only. On arm64 it saves 6 per cent of a decode's instructions (a 4:2:0 2048x1536 photo: 59.6M to
// 56.0M); on x86, whose decode waits on its look-ups rather than on instructions, the longer loop
// took 3 per cent more time. A 32-bit register cannot, whatever this says.
inline constexpr bool kRefillsSparingly = !kX86;

// Whether the AC codes of a block that surely lie in plain data refill without testing for its
// end. On ARM it saves instructions: the 18 MP 4:2:0 photo's blocks took 117.56M to decode on armv7
// and take 109.49M, and 97.39M to 94.47M on arm64. On x86, whose decode waits on its look-ups, the
// whole decode of that photo took 2 per cent longer (medians of five, 33.78 ms and 34.56 ms).
inline constexpr bool kRefillsUntestedInPlainData = !kX86;

// Whether the loop over AC codes in plain data takes a code's bit count straight from its table
// entry, whose low bits hold it, and lets the count of bits in the register carry the entry's other
// bits until the loop ends. ARMv8 shifts a 64-bit word by the low 6 bits of the amount, so the
// count needs no mask: the 18 MP 4:2:0 photo took 94.47M instructions to decode its blocks on
// arm64 with the mask and takes 91.59M without. armv7's shifts read 8 bits of the amount, where the
// entry's flags lie; x86, whose decode waits on its look-ups, keeps the mask as well.
inline constexpr bool kCountsWithWholeEntries = kWideWords && !kX86;

// Whether decodes at 1/8 of large inputs pass over AC data through a skip table 16 bits wide, of
// 128 KB, in place of one of 12 bits. On ARM it takes 11 to 14 per cent of the instructions out of
// the 1/8 decode of a 2048x1536 4:4:4 quality-98 photo, all threads counted (arm64 48.50M to
// 43.12M, armhf 54.38M to 46.97M). On x86, where the look-ups then miss the first-level cache, the
// same decode on one core took 4 per cent longer (medians of seven interleaved runs, 9.97 ms and
// 10.41 ms).
inline constexpr bool kSkipsWideAtOneEighth = !kX86;

// Whether the sequential decoder of whole blocks notes where each block's last coefficient lies, so
// that the walk sends a block with one outside the 4x4 corner straight to the whole transform, and
// one whose last lies in the corner's first four diagonals straight to the corner transform,
// without the tests that look for the corner and for flat blocks. Counted under qemu, full-size
// decode to RGBA, M instructions without and with it, on 2048x1536 cuts of the 18 MP photo at 4:4:4
// q98 and 4:2:2 q95, then on the 5184x3456 4:2:0 photo as saved:
//   armv7: 118.50, 116.79; 74.16, 73.05; 238.24, 234.40.
//   arm64: 113.58, 112.94; 71.04, 70.52; 223.84, 221.76.
// x86 keeps its decode as it was.
inline constexpr bool kNamesLastCoefficients = !kX86;

// Whether the walk over MCUs takes the transforms of each MCU's blocks in its own loop, rather than
// in one call an MCU. Counted under qemu, full-size decode to RGBA, M instructions with one call
// and in the loop, on the 5184x3456 4:2:0 photo and a 2048x1536 cut of it at 4:4:4 q98: arm64
// 221.76, 219.52; 112.94, 111.94. armv7, short of registers for the longer loop: 234.40, 235.23;
// 116.79, 116.89. x86 leaves it to the compiler, as before.
inline constexpr bool kInlinesBlockTransforms = kWideWords && !kX86;

// How a refinement scan finds the end of a run of zeros in a band.
enum class BandWalkKind {
  kMasks,  // bit operations on 64-bit masks of the zeros and the other coefficients
  kLists,  // a list of the earlier coefficients, in small integers
};

// A 32-bit processor keeps each mask in a pair of registers that it lacks: on armv7 the refinement
// scans of a 3-megapixel photo took 95 million instructions with masks and take 73 million with
// lists. 64-bit processors keep the masks, which cost them less.
inline constexpr BandWalkKind kBandWalk = kWideWords ? BandWalkKind::kMasks : BandWalkKind::kLists;

// Whether a refinement scan keeps the correction bits of a block with at most 32 earlier
// coefficients in a 32-bit word, and only the others in a 64-bit one. On armv7, which holds a
// 64-bit word in two registers and shifts it in several steps, the progressive decode of a
// 2048x1536 cut of an 18-megapixel photo took 140.5 million instructions with 64 bits and takes
// 136.5 million; a 12-megapixel photo 515.2 and 502.6 million. 64-bit processors gain nothing.
inline constexpr bool kNarrowCorrections = !kWideWords;

}  // namespace xjpeg
