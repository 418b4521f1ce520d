// Reading Android's log back from the standard error.
#include "support/log_capture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string_view>

// Where a sanitizer writes its reports; present only when one is linked.
extern "C" void __sanitizer_set_report_fd(void* fd) __attribute__((weak));

namespace xjpeg::testing {
namespace {

// The letters of the priorities from ANDROID_LOG_VERBOSE on.
constexpr std::string_view kPriorities = "VDIWEF";

void report_to(int fd) {
  if (__sanitizer_set_report_fd) __sanitizer_set_report_fd(reinterpret_cast<void*>(intptr_t{fd}));
}

// The length of the head that the log writes before each message, "TAG P MM-DD HH:MM:SS  PID  TID
// ", or 0 if `text` does not begin with one. It fills in the tag and priority of `line`. In the
// pattern T stands for the tag, P for the priority, 9 for a digit and N for a number after any
// spaces.
size_t read_head(std::string_view text, LogLine& line) {
  constexpr std::string_view kPattern = "T P 99-99 99:99:99 N N ";
  size_t at = 0;
  const auto next = [&] { return at < text.size() ? text[at] : '\n'; };
  const auto digits = [&] {
    const size_t first = at;
    while (std::isdigit(static_cast<unsigned char>(next()))) ++at;
    return at > first;
  };
  for (const char expected : kPattern) {
    if (expected == 'T') {
      const size_t end = std::min(text.find_first_of(" \n", at), text.size());
      line.tag = text.substr(at, end - at);
      at = end;
      if (line.tag.empty()) return 0;
    } else if (expected == 'P') {
      const size_t priority = kPriorities.find(next());
      if (priority == std::string_view::npos) return 0;
      line.priority = ANDROID_LOG_VERBOSE + static_cast<int>(priority);
      ++at;
    } else if (expected == '9') {
      if (!std::isdigit(static_cast<unsigned char>(next()))) return 0;
      ++at;
    } else if (expected == 'N') {
      while (next() == ' ') ++at;
      if (!digits()) return 0;
    } else {
      if (next() != expected) return 0;
      ++at;
    }
  }
  return at;
}

}  // namespace

LogCapture::LogCapture() : taken_(tmpfile()), kept_(dup(STDERR_FILENO)), file_(fileno(taken_)) {
  fflush(stderr);
  dup2(file_, STDERR_FILENO);
  report_to(kept_);
}

LogCapture::~LogCapture() {
  fflush(stderr);
  report_to(STDERR_FILENO);
  dup2(kept_, STDERR_FILENO);
  close(kept_);
  const std::string all = written(0);
  fwrite(all.data(), 1, all.size(), stderr);
  fclose(taken_);
}

std::vector<LogLine> LogCapture::lines() const {
  std::vector<LogLine> lines;
  const std::string all = written(start_);
  for (size_t at = 0, end; at < all.size(); at = end) {
    end = std::min(all.find('\n', at), all.size() - 1) + 1;
    LogLine line{};
    if (const size_t head = read_head(std::string_view(all).substr(at), line)) {
      lines.push_back(line);
      at += head;
    }
    // A line without a head continues the message before it.
    if (!lines.empty()) lines.back().text.append(all, at, end - at);
  }
  // The log ends each message with a line break of its own.
  for (LogLine& line : lines) {
    if (line.text.ends_with('\n')) line.text.pop_back();
  }
  return lines;
}

std::string LogCapture::text() const {
  std::string joined;
  for (const LogLine& line : lines()) joined += line.text;
  return joined;
}

off_t LogCapture::written_size() const {
  struct stat status {};
  fstat(file_, &status);
  return status.st_size;
}

std::string LogCapture::written(off_t from) const {
  std::string bytes(written_size() - from, '\0');
  bytes.resize(std::max<ssize_t>(pread(file_, bytes.data(), bytes.size(), from), 0));
  return bytes;
}

}  // namespace xjpeg::testing
