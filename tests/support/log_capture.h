// Collects what the library logs.
#pragma once

#include <android/log.h>

#include <string>
#include <vector>

#include "host/log_listener.h"

namespace xjpeg::testing {

struct LogLine {
  int priority;
  std::string tag;
  std::string text;

  bool operator==(const LogLine&) const = default;
};

// Listens while it lives; one at a time. Read it when the threads that log have ended.
class LogCapture {
 public:
  LogCapture() { xjpeg_host_set_log_listener(append, &lines_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  ~LogCapture() { xjpeg_host_set_log_listener(nullptr, nullptr); }

  const std::vector<LogLine>& lines() const { return lines_; }
  void clear() { lines_.clear(); }

  // The texts of all lines, joined as they stand.
  std::string text() const {
    std::string joined;
    for (const LogLine& line : lines_) joined += line.text;
    return joined;
  }

 private:
  static void append(void* lines, int priority, const char* tag, const char* text) {
    static_cast<std::vector<LogLine>*>(lines)->push_back({priority, tag, text});
  }

  std::vector<LogLine> lines_;
};

}  // namespace xjpeg::testing
