// Cutting a row into strips, or a picture into bands.
#pragma once

#include <algorithm>
#include <cstdint>

namespace xjpeg {

// Cuts [0, length) into runs of at most `limit`, and calls visit(start, count) for each.
template <class Visit>
void for_each_run(int32_t length, int32_t limit, Visit visit) {
  for (int32_t start = 0; start < length;) {
    const int32_t count = std::min(limit, length - start);
    visit(start, count);
    start += count;
  }
}

}  // namespace xjpeg
