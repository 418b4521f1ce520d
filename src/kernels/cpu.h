// Which vector unit the kernels use, and the way to compile a plain loop for each of them.
//
// ARM builds require NEON and x86-64 has SSE2, so only AVX2 is a run-time choice. Defining
// XJPEG_PORTABLE_KERNELS leaves nothing but plain C++: for MemorySanitizer and valgrind, which
// cannot follow hand-written vector code. Every other processor gets that build by itself.
#pragma once

#if !defined(XJPEG_PORTABLE_KERNELS) && defined(__x86_64__)
#define XJPEG_KERNELS_X86 1
#elif !defined(XJPEG_PORTABLE_KERNELS) && defined(__ARM_NEON)
#define XJPEG_KERNELS_NEON 1
#elif !defined(XJPEG_PORTABLE_KERNELS)
#define XJPEG_PORTABLE_KERNELS 1
#endif

#ifdef XJPEG_KERNELS_X86
#include <cpuid.h>
#endif

// Compile what lies between the two for the named x86 features, as a file of x86 kernels does.
#define XJPEG_PRAGMA(text) _Pragma(#text)
#ifdef __clang__
#define XJPEG_BEGIN_TARGET(features) \
  XJPEG_PRAGMA(clang attribute push(__attribute__((target(features))), apply_to = function))
#define XJPEG_END_TARGET XJPEG_PRAGMA(clang attribute pop)
#else
#define XJPEG_BEGIN_TARGET(features) \
  XJPEG_PRAGMA(GCC push_options) XJPEG_PRAGMA(GCC target(features))
#define XJPEG_END_TARGET XJPEG_PRAGMA(GCC pop_options)
#endif

// Marks a loop given to `vectorized` and whatever it calls: a function that is not inlined would
// be compiled for the baseline only.
#define XJPEG_INLINE inline __attribute__((always_inline))

namespace xjpeg {

inline constexpr int kCacheLineBytes = 64;

// Whether a processor has the optional kernel `kernel`, which is a null constant where it has none.
template <class Kernel>
constexpr bool present(Kernel* kernel) {
  return kernel != nullptr;
}

// Whether this is an x86 core, which runs far ahead of the loads that it waits for, so that fewer
// instructions save less time there than on ARM.
#if defined(__x86_64__)
inline constexpr bool kX86 = true;
#else
inline constexpr bool kX86 = false;
#endif

#ifdef XJPEG_KERNELS_X86
// LZCNT came with AVX2 on every processor so far, but no feature bit of AVX2 promises it, and where
// it is missing its encoding runs as BSR and gives another result. It is bit 5 of ECX in CPUID's
// leaf 0x80000001, which not every compiler's feature test names. Read once.
inline bool has_lzcnt() {
  static const bool kHas = [] {
    constexpr unsigned kExtendedFeatures = 0x80000001, kLzcntBit = 1u << 5;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid(kExtendedFeatures, &eax, &ebx, &ecx, &edx) != 0 && (ecx & kLzcntBit) != 0;
  }();
  return kHas;
}
#endif

// True when AVX2, and the bit instructions that came with it, may be used. Costs two loads.
inline bool has_avx2() {
#ifdef XJPEG_KERNELS_X86
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("bmi2") && has_lzcnt();
#else
  return false;
#endif
}

// has_avx2() for a choice made once, while the library loads, perhaps before the processor's
// features have been read. The decoder's kernel set and Compiled ask it.
inline bool has_avx2_when_loading() {
#ifdef XJPEG_KERNELS_X86
  __builtin_cpu_init();
#endif
  return has_avx2();
}

// The compiled forms of the XJPEG_INLINE function `Loop`.
template <auto Loop>
struct Compiled;

template <class Result, class... Args, Result (*Loop)(Args...)>
struct Compiled<Loop> {
  __attribute__((flatten)) static Result baseline(Args... args) { return Loop(args...); }

#ifdef XJPEG_KERNELS_X86
  __attribute__((flatten, target("avx2,bmi,bmi2"))) static Result avx2(Args... args) {
    return Loop(args...);
  }
  // Chosen once, when the library loads: a call costs a load and no test.
  static inline Result (*const kBest)(Args...) = has_avx2_when_loading() ? &avx2 : &baseline;
  static auto best() { return kBest; }
#else
  static auto best() { return &baseline; }
#endif
};

// Runs the form of `Loop` that suits this processor. `Compiled<Loop>::best()` is its address.
//
//   XJPEG_INLINE void invert(const uint8_t* __restrict in, uint8_t* __restrict out, int count) {
//     for (int i = 0; i < count; ++i) out[i] = ~in[i];
//   }
//   vectorized<invert>(in, out, width);
template <auto Loop, class... Args>
inline auto vectorized(Args&&... args) {
  return Compiled<Loop>::best()(static_cast<Args&&>(args)...);
}

}  // namespace xjpeg
