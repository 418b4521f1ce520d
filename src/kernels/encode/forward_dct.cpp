// The forward DCTs in plain C++.
#include "kernels/encode/forward_dct.h"

#include "kernels/encode/forward_dct_pass.h"
#include "pixel/zigzag.h"

namespace xjpeg {
namespace {

using Line = int[kBlockSide];

// The lanes of fdct::transform for plain C++: a Row is a single int, so one pass transforms one
// line of eight values.
struct Scalar {
  using Row = int;
  template <int kA, int kB>
  static int dot(int a, int b) {
    return a * kA + b * kB;
  }
  template <int kA, int kB>
  static int64_t add_dot(int64_t sum, int a, int b) {
    return sum + dot<kA, kB>(a, b);
  }
  template <int kBits>
  static int descale(int64_t sum) {
    // Half is added before the arithmetic shift, so halves go up: with kBits 11, 1024 gives 1 and
    // -1024 gives 0.
    return static_cast<int>((sum + (1 << (kBits - 1))) >> kBits);
  }
};

// Runs a pass over eight lines in place, widening each to int and cutting the results back to 16
// bits.
template <void (*kTransform)(Line&)>
void transform_lines(int16_t* block, ptrdiff_t line_step, ptrdiff_t value_step) {
  for (int line = 0; line < kBlockSide; ++line) {
    int16_t* values = block + line * line_step;
    Line x;
    for (int i = 0; i < kBlockSide; ++i) x[i] = values[i * value_step];
    kTransform(x);
    for (int i = 0; i < kBlockSide; ++i) values[i * value_step] = static_cast<int16_t>(x[i]);
  }
}

template <void (*kRowPass)(Line&), void (*kColumnPass)(Line&)>
void transform_block(int16_t* block) {
  // The row pass must come first: the accurate one leaves its outputs scaled by 4, which the
  // column pass takes out again.
  transform_lines<kRowPass>(block, kBlockSide, 1);
  transform_lines<kColumnPass>(block, 1, kBlockSide);
}

template <fdct::Pass kPass>
void accurate_pass(Line& x) {
  fdct::transform<Scalar, kPass>(x);
}

void fast_pass(Line& x) {
  // With c(k) = cos(k pi / 16), in 256ths.
  constexpr int kC4 = 181, kC6 = 98, kC2MinusC6 = 139, kC2PlusC6 = 334;
  // The shift rounds down, also below zero: -1 times kC4 gives -1, while 1 gives 0.
  const auto times = [](int value, int constant) { return value * constant >> 8; };

  int sum[4], difference[4];
  for (int i = 0; i < 4; ++i) {
    sum[i] = x[i] + x[7 - i];
    difference[i] = x[i] - x[7 - i];
  }
  const int outer = sum[0] + sum[3], inner = sum[1] + sum[2], slope = sum[0] - sum[3];
  const int bend = times(slope + sum[1] - sum[2], kC4);
  x[0] = outer + inner;
  x[4] = outer - inner;
  x[2] = slope + bend;
  x[6] = slope - bend;

  const int near = difference[0] + difference[1], far = difference[2] + difference[3];
  // A rotation in three products instead of four: before rounding, near_turned is near * c(2) +
  // far * c(6), and far_turned is far * c(2) - near * c(6).
  const int shared = times(far - near, kC6);
  const int near_turned = times(near, kC2PlusC6) + shared;
  const int far_turned = times(far, kC2MinusC6) + shared;
  const int middle = times(difference[1] + difference[2], kC4);
  x[1] = difference[0] + middle + near_turned;
  x[7] = difference[0] + middle - near_turned;
  x[5] = difference[0] - middle + far_turned;
  x[3] = difference[0] - middle - far_turned;
}

}  // namespace

using fdct::Pass;

void portable_fdct_islow(int16_t* blocks, uint32_t count) {
  for (; count > 0; --count, blocks += kBlockSize) {
    transform_block<accurate_pass<Pass::kRows>, accurate_pass<Pass::kColumns>>(blocks);
  }
}

void rounded_fdct_islow(int16_t* block) {
  // Differs from portable_fdct_islow in rows 0 and 4 alone, where 2 is added before the shift by
  // 2: a sum of 6 gives 2, not 1.
  transform_block<accurate_pass<Pass::kRows>, accurate_pass<Pass::kColumnsRounded>>(block);
}

void fast_fdct(int16_t* block) { transform_block<fast_pass, fast_pass>(block); }

}  // namespace xjpeg
