// Rounding helpers for non-negative integers.
#pragma once

#include <type_traits>

namespace xjpeg {

// Integer rounding that works from quotient and remainder, so no sum can overflow before the
// division; divisors must be positive.
template <class T>
constexpr T divide_up(T value, std::type_identity_t<T> divisor) {
  return value / divisor + (value % divisor != 0);
}

// Halves round up.
template <class T>
constexpr T divide_nearest(T value, std::type_identity_t<T> divisor) {
  // 7 over 5 leaves 2, below 3, and gives 1.
  return value / divisor + (value % divisor >= divisor - divisor / 2);
}

template <class T>
constexpr T round_up(T value, std::type_identity_t<T> multiple) {
  return divide_up(value, multiple) * multiple;
}

template <class T>
constexpr T round_down(T value, std::type_identity_t<T> multiple) {
  return value - value % multiple;
}

}  // namespace xjpeg
