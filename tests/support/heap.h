// How much memory a decode holds while it runs.
#pragma once

#include <cstddef>
#include <functional>

#include "xjpeg/dec_info.h"

namespace xjpeg::testing {

// The most heap that is in use, above what was before, at any progress check of `decode` on this
// record, or after it. Always 0 under a sanitizer's allocator. Not for several threads at once.
size_t peak_heap_of(DecInfo& record, const std::function<void()>& decode);

}  // namespace xjpeg::testing
