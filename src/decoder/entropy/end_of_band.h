// The length of an end-of-band run, as its code gives it (T.81 G.1.2.2).
#pragma once

#include "decoder/entropy/bit_reader.h"
#include "kernels/cpu.h"

namespace xjpeg {

// The blocks that an end-of-band code covers, its own included: 2^r, plus the r bits that follow.
// Nearly every such code of a refinement scan has r = 0, which reads nothing and so needs no
// refill.
XJPEG_INLINE int end_of_band_run(BitReader& reader, Code code) {
  const auto bits = static_cast<int>(code.run());
  if (bits == 0) return 1;
  return (1 << bits) + static_cast<int>(reader.take(bits));
}

}  // namespace xjpeg
