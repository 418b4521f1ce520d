// The native of Probe.java that reads the log, for the Java tests to judge by.
#include <jni.h>

#include <optional>
#include <string>

#include "support/log_capture.h"

using xjpeg::testing::LogCapture;
using xjpeg::testing::LogLine;

// Errors are logged from the first call on.
extern "C" JNIEXPORT jstring JNICALL Java_Probe_takeErrors(JNIEnv* env, jclass) {
  static std::optional<LogCapture> log;
  std::string errors;
  if (log) {
    for (const LogLine& line : log->lines()) {
      if (line.priority == ANDROID_LOG_ERROR) errors += line.tag + ": " + line.text;
    }
  }
  // A new capture hands on what the JVM itself wrote meanwhile.
  log.reset();
  log.emplace();
  return env->NewStringUTF(errors.c_str());
}
