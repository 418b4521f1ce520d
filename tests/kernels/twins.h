// Vector kernels against their portable twins.
//
// A test lists every vector form of a kernel beside its twin. twins() keeps those that this
// processor can run and that are not the twin itself: an AVX2 host checks the SSE2 forms too, and
// a build without vector kernels checks nothing. A test left with nothing skips, saying so:
//
//   TEST(DecodeKernels, HalfIdctEqualsItsTwin) {
//     const auto pairs = twins<BlockIdct>({
//         {"half", idct_half, portable::idct_half},
//   #ifdef XJPEG_KERNELS_X86
//         {"half, AVX2", idct_half_avx2, portable::idct_half, has_avx2()},
//   #endif
//     });
//     XJPEG_SKIP_WITHOUT_TWINS(pairs);
//     for (const auto& pair : pairs) ASSERT_EQ(run(pair.vector), run(pair.twin)) << pair.name;
//   }
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "kernels/cpu.h"

namespace xjpeg::testing {

template <class Fn>
struct Twin {
  const char* name;
  Fn* vector;
  Fn* twin;
  bool runs_here = true;  // false for a form that needs more than this processor has
};

// The pairs worth comparing here, each once.
template <class Fn>
std::vector<Twin<Fn>> twins(std::initializer_list<Twin<Fn>> listed) {
  std::vector<Twin<Fn>> kept;
  for (const Twin<Fn>& pair : listed) {
    const auto same = [&](const Twin<Fn>& other) { return other.vector == pair.vector; };
    if (pair.runs_here && pair.vector != pair.twin && std::ranges::none_of(kept, same)) {
      kept.push_back(pair);
    }
  }
  return kept;
}

// Ends a test that has no pair to compare.
#define XJPEG_SKIP_WITHOUT_TWINS(pairs)                                                    \
  if ((pairs).empty())                                                                     \
  GTEST_SKIP() << "every form of this kernel that the processor runs is its portable twin" \
                  " in this build"

}  // namespace xjpeg::testing
