// The exported integer helpers.
#include <cstdint>
#include <utility>

#include "xjpeg/os.h"

uint32_t round_up_pow2(uint32_t value, uint32_t alignment) {
  return (value + alignment - 1) & -alignment;
}

// Both divide in 64 bits, where INT32_MIN over -1 does not trap.
int32_t GCD(int32_t a, int32_t b) {
  while (b != 0) a = std::exchange(b, static_cast<int32_t>(int64_t{a} % b));
  return a;
}

int32_t LCM(int32_t a, int32_t b) {
  const int64_t divisor = GCD(a, b);
  const auto product = static_cast<int32_t>(int64_t{a} * b);
  return divisor ? static_cast<int32_t>(product / divisor) : 0;
}
