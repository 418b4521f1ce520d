// Lines for the Android log.
#pragma once

namespace xjpeg {

// The tag of the decoder, the encoder and the statistics.
inline constexpr char kStatTag[] = "XJPEG_STAT";

[[gnu::format(printf, 2, 3)]] void log_info(const char* tag, const char* format, ...);
[[gnu::format(printf, 2, 3)]] void log_error(const char* tag, const char* format, ...);

// Reports a failure as "[function:number]". The numbers are fixed, so that a log read in the field
// names the cause whatever the version; `cause` is the enumerator or constant that holds one.
template <class Cause>
void log_cause(const char* function, Cause cause) {
  log_info(kStatTag, "[%s:%d]\n", function, static_cast<int>(cause));
}

}  // namespace xjpeg
