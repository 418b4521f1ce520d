// The container for files and pixels in tests.
#pragma once

#include <cstdint>
#include <vector>

namespace xjpeg::testing {

using Bytes = std::vector<uint8_t>;

}  // namespace xjpeg::testing
