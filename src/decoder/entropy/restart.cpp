#include "decoder/entropy/restart.h"

#include "decoder/entropy/scan_data.h"
#include "platform/source_reader.h"

namespace xjpeg {
namespace {

using marker::kRst0;

constexpr int kFirstValidMarker = marker::kSof0;

// How many markers may have been lost, or may be stale, for a restart number still to be trusted.
constexpr int kResyncReach = 2;

bool is_restart(int marker) { return marker >= kRst0 && marker < kRst0 + kRestartNumbers; }

bool at_expected_marker(const EntropyState& entropy) {
  return entropy.unread_marker == kRst0 + entropy.progress.next_restart_num;
}

}  // namespace

int DORVJ_NextRestartMarker(JpegInfo* ji) {
  drop_buffered_bits(ji->entropy);
  pass_over_data(*ji);
  return ji->entropy.unread_marker != 0;
}

int DORVJ_ResyncToRST(JpegInfo* ji, int desired) {
  uint8_t& marker = ji->entropy.unread_marker;
  while (true) {
    if (marker >= kFirstValidMarker) {
      if (!is_restart(marker)) return 1;
      const int ahead = (marker - kRst0 - desired) & (kRestartNumbers - 1);
      if (ahead >= 1 && ahead <= kResyncReach) return 1;
      if (ahead < kRestartNumbers - kResyncReach) {
        marker = 0;
        return 1;
      }
    }
    marker = 0;
    if (!DORVJ_NextRestartMarker(ji)) return 0;
  }
}

int DORVJ_ProcessRestartMarker(JpegInfo* ji) {
  ScanProgress& progress = ji->entropy.progress;
  if (!DORVJ_NextRestartMarker(ji) || !DORVJ_ResyncToRST(ji, progress.next_restart_num)) return 0;
  progress = {
      .restarts_to_go = ji->scan.header.restart_interval,
      .next_restart_num = static_cast<uint8_t>((progress.next_restart_num + 1) % kRestartNumbers),
      .insufficient = progress.insufficient && ji->entropy.unread_marker != 0,
  };
  // Where the marker was taken, the data goes on, and the interval's first refill may load it a
  // word at a time.
  find_plain_end(*ji);
  return 1;
}

bool is_exhausted(const JpegInfo& ji) {
  const int marker = ji.entropy.unread_marker;
  return ji.entropy.progress.insufficient && (ji.scan.header.restart_interval == 0 ||
                                              (marker >= kFirstValidMarker && !is_restart(marker)));
}

RestartSkip DORVJ_SkipMcuUsingRST(JpegInfo* ji) {
  iMcuState& imcu = ji->imcu;
  if (imcu.mcu_col < imcu.passed_end) return RestartSkip::kAlreadyPassed;

  const int interval = ji->scan.header.restart_interval;
  const bool can_return = ji->reader->io->type != XJPEG_IO_STREAM;
  const ScanProgress& progress = ji->entropy.progress;
  if (interval == 0 || progress.restarts_to_go != interval || progress.insufficient ||
      imcu.mcu_col + interval > imcu.skip_end || !can_return) {
    return RestartSkip::kDecode;
  }

  // Before any other marker it matters whether the interval's data ran short.
  const EntropySnapshot start = take_snapshot(*ji);
  if (!DORVJ_NextRestartMarker(ji) || !at_expected_marker(ji->entropy)) {
    restore_snapshot(*ji, start);
    return RestartSkip::kDecode;
  }
  ji->entropy.progress.restarts_to_go = 0;
  imcu.passed_end = imcu.mcu_col + interval;
  return RestartSkip::kPassedInterval;
}

}  // namespace xjpeg
