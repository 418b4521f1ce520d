// The choice of the decoder's kernels on x86, where AVX2 is a run-time question.
#include "kernels/decode/kernel_set.h"

#if defined(XJPEG_KERNELS_X86)

namespace xjpeg {

const DecodeKernels& kDecodeKernels =
    has_avx2_when_loading() ? kAvx2DecodeKernels : kSse2DecodeKernels;

}  // namespace xjpeg

#endif
