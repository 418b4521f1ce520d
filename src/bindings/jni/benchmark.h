// What an application's conformance benchmark needs: a clock and a line in the result file.
#pragma once

#include <cstdint>

#include "xjpeg/api.h"

// Wall-clock seconds, or 0 when the clock cannot be read.
XJPEG_API double gettime();

namespace xjpeg::jni {

// The mode of a decode benchmark; any other mode is the quality of an encode benchmark.
inline constexpr int kDecodeBenchmark = 101;

struct BenchmarkResult {
  const char* name;
  int mode;
  // Decode: our milliseconds and the platform's. Encode: milliseconds, bytes before, bytes after.
  int32_t figures[3];
  double psnr;
};

// False when the line could not be written.
bool append_result(const char* path, const BenchmarkResult& result);

}  // namespace xjpeg::jni
