// The encoder's log lines. Their texts and numbers are fixed, so that they can be searched for.
#pragma once

#include "platform/log.h"

namespace xjpeg::enc {

struct Failure {
  const char* text;
  int number;
};

constexpr Failure out_of_memory(int number) { return {"memalloc Fail", number}; }

// Returns 0, which is what the failing function returns.
inline int log_failure(const char* function, Failure failure) {
  log_info(kStatTag, "[%s : %s!!(%d)]\n", function, failure.text, failure.number);
  return 0;
}

// The entry points log a number alone.
inline int log_failure(const char* function, int number) {
  log_info(kStatTag, "[%s:%d]", function, number);
  return 0;
}

}  // namespace xjpeg::enc
