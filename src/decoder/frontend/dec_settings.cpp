// A decode record's options and progress checks, and the library's version.
#include <algorithm>
#include <atomic>

#include "xjpeg/dec_info.h"

namespace {

constexpr uint32_t kChecksPerReport = 3;

// Counts the checks of all records in the process that have a progress callback.
std::atomic<uint32_t> checks_since_report{0};

// Counts one check. Once a report is due the count stands still until one has been accepted.
bool is_report_due() {
  uint32_t count = checks_since_report.load();
  while (count < kChecksPerReport) {
    if (checks_since_report.compare_exchange_weak(count, count + 1)) return false;
  }
  return true;
}

}  // namespace

uint32_t TOVEKDORV_SetDecOption(DecInfo* info, DecOption option) {
  if (!info) return 0;
  info->option = option;
  return 1;
}

uint32_t TOVEKDORV_SetDecMode(DecInfo* info, DecMode mode) {
  if (!info) return 0;
  info->dec_mode = std::clamp<DecMode>(mode, XJPEG_MODE_DEFAULT, XJPEG_MODE_EIGHTH);
  return 1;
}

uint32_t TOVEKDORV_CheckFn(DecInfo* info, uint32_t rows_written) {
  const ProgressCallback* progress = info->progress;
  if (!progress || !is_report_due()) return 1;
  const auto height = static_cast<uint32_t>(info->out_height);
  const uint32_t percent = height ? rows_written * 100 / height : 0;
  if (progress->fn && progress->fn(progress->user, percent) == 0) return 0;
  checks_since_report = 1;
  return 1;
}

uint32_t TOVEKDORV_ZoomCheckFn(DecInfo*, uint32_t) { return 1; }

const char* DORVJ_GetVersion(void) { return "3.72.9.24126"; }
