// Lines for the Android log.
#include "platform/log.h"

#include <android/log.h>

#include <cstdarg>

namespace xjpeg {

void log_info(const char* tag, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  __android_log_vprint(ANDROID_LOG_INFO, tag, format, arguments);
  va_end(arguments);
}

void log_error(const char* tag, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  __android_log_vprint(ANDROID_LOG_ERROR, tag, format, arguments);
  va_end(arguments);
}

}  // namespace xjpeg
