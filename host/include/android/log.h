/* A stand-in for the part of Android's log that the library uses. */
#ifndef XJPEG_HOST_ANDROID_LOG_H_
#define XJPEG_HOST_ANDROID_LOG_H_

#include <stdarg.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { ANDROID_LOG_INFO = 4, ANDROID_LOG_ERROR = 6 };

int __android_log_vprint(int priority, const char* tag, const char* format, va_list arguments)
    __attribute__((format(printf, 3, 0)));

#ifdef __cplusplus
}
#endif

#endif
