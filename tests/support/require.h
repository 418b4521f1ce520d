// For faults of a test's own set-up, after which its result would mean nothing.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace xjpeg::testing {

inline void require(bool condition, const char* complaint) {
  if (condition) return;
  std::fprintf(stderr, "test support: %s\n", complaint);
  std::abort();
}

}  // namespace xjpeg::testing
