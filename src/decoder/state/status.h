// What the steps of a decode report to each other.
#pragma once

#include <cstdint>

namespace xjpeg {

enum class DecodeStatus : uint32_t {
  kAgain = 0,      // call again
  kRowDone = 100,  // one iMCU row is done and more follow
  kEnd = 101,      // the image or band is complete
  kBadData = 102,  // the entropy-coded data failed well before the last row
  kOk = 200,
  kError = 201,  // failed or cancelled
};

constexpr DecodeStatus ok_if(bool ok) { return ok ? DecodeStatus::kOk : DecodeStatus::kError; }

}  // namespace xjpeg
