// An error manager for libjpeg-turbo that neither prints nor exits.
#pragma once

#include <csetjmp>
#include <cstdio>

// Needs <cstdio> before it.
#include <jpeglib.h>

namespace xjpeg::testing {

class LibjpegErrors : public jpeg_error_mgr {
 public:
  LibjpegErrors() {
    jpeg_std_error(this);
    output_message = [](j_common_ptr info) { info->err->format_message(info, of(info).message_); };
    error_exit = [](j_common_ptr info) {
      info->err->output_message(info);
      std::longjmp(of(info).escape_, 1);
    };
  }

  // Runs `calls`; false when the library gave up. That skips destructors, so `calls` must keep
  // whatever needs one outside itself.
  template <class Calls>
  bool attempt(Calls calls) {
    if (setjmp(escape_)) return false;
    calls();
    return true;
  }

  // The error, or else the first warning.
  const char* message() const { return message_; }

 private:
  static LibjpegErrors& of(j_common_ptr info) { return *static_cast<LibjpegErrors*>(info->err); }

  std::jmp_buf escape_;
  char message_[JMSG_LENGTH_MAX] = "";
};

}  // namespace xjpeg::testing
