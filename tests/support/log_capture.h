// Collects what the library logs, as Android's log writes it: a line on the standard error for each
// message, led by its tag, priority, time, process and thread.
#pragma once

#include <android/log.h>
#include <stdio.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace xjpeg::testing {

struct LogLine {
  int priority;
  std::string tag;
  std::string text;

  bool operator==(const LogLine&) const = default;
};

// Takes over the standard error while it lives, one at a time, and hands all that was written there
// on when it ends. Sanitizer reports go straight on. Read it when the threads that log have ended.
class LogCapture {
 public:
  LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  ~LogCapture();

  // The messages since the start or the last clear(), each with its text as it was logged.
  std::vector<LogLine> lines() const;
  void clear() { start_ = written_size(); }

  // The texts of all messages, joined as they stand.
  std::string text() const;

 private:
  off_t written_size() const;
  std::string written(off_t from) const;

  FILE* taken_;
  int kept_;
  int file_;
  off_t start_ = 0;
};

}  // namespace xjpeg::testing
