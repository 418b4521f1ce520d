// The native that compares two bitmaps for an application's conformance benchmark.
#include "bindings/jni/benchmark.h"

#include <sys/time.h>

#include <cmath>
#include <cstdio>

#include "bindings/jni/java_pixels.h"
#include "bindings/jni/java_refs.h"

using namespace xjpeg::jni;

namespace {

constexpr char kResultPath[] = "/sdcard/testresult/ConformanceTestResult.txt";
// Cannot be mistaken for a real result: two bytes differ by at most 255, so the ratio never falls
// below 0 dB.
constexpr double kComparisonFailed = -1.0;

// In dB: infinite for equal bytes, and not a number for none.
double peak_signal_to_noise(const uint8_t* a, const uint8_t* b, int count) {
  if (count <= 0) return NAN;
  uint64_t squares = 0;
  // One square is at most 65025, which fits an int, and the 64-bit sum has room for as many as an
  // int can count.
  for (int i = 0; i < count; ++i) squares += static_cast<unsigned>((a[i] - b[i]) * (a[i] - b[i]));
  if (squares == 0) return INFINITY;
  // The peak of 255 over the root of the mean squared error. If every byte is off by 1, the mean
  // is 1 and the result is about 48.13 dB.
  return 20 * std::log10(255 / std::sqrt(static_cast<double>(squares) / count));
}

}  // namespace

double gettime() {
  // Follows the system's clock, so a change of the time between two calls distorts the difference.
  timeval now;
  if (gettimeofday(&now, nullptr) != 0) return 0;
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_usec) / 1e6;
}

bool xjpeg::jni::append_result(const char* path, const BenchmarkResult& result) {
  // Append mode creates a missing file and keeps earlier results, but does not create a missing
  // directory.
  FILE* file = std::fopen(path, "a");
  if (!file) return false;
  // Widened because the format strings below print them with %ld.
  const long first = result.figures[0], second = result.figures[1], third = result.figures[2];
  const int written =
      result.mode == kDecodeBenchmark
          ? std::fprintf(file, "%s\tDecode Speed : %ldms\tSKIA Speed : %ldms\tPSNR : %lf\n",
                         result.name, first, second, result.psnr)
          : std::fprintf(file,
                         "%s\tEncode Speed : %ld ms\tEncode Quality : %d\t"
                         "Origin File Size : %ld Bytes\tEncode File Size : %ld Bytes\tPSNR : %lf\n",
                         result.name, first, result.mode, second, third, result.psnr);
  // fclose comes first so that the file is closed even after a failed print. It also flushes the
  // buffer, so a full disk may only show up here.
  return std::fclose(file) == 0 && written > 0;
}

XJPEG_API jdouble XJPEG_FACTORY_NATIVE(CompareJPEG)(JNIEnv* env, jclass, jobject bitmap_a,
                                                    jobject bitmap_b, jstring name_string,
                                                    jint count, jint mode, jlong first,
                                                    jlong second, jlong third, jint write_result) {
  const LockedBitmap a(
      env, bitmap_a,
      {"DecodeJPEGFromFile : AndroidBitmap_lockPixels(), pixels1 failed ! error=%d"});
  if (!a) return kComparisonFailed;
  const LockedBitmap b(
      env, bitmap_b,
      {"DecodeJPEGFromFile : AndroidBitmap_lockPixels(), pixels2 failed ! error=%d"});
  // A negative count becomes 0 before it is compared with the unsigned sizes. It then passes, and
  // the result is not a number.
  const size_t bytes = count > 0 ? count : 0;
  if (!b || bytes > a.size() || bytes > b.size()) return kComparisonFailed;

  const double psnr = peak_signal_to_noise(a.data(), b.data(), count);
  if (write_result != 1) return psnr;
  const Utf8String name(env, name_string);
  // Keeps the low 32 bits, so a figure of 2^31 or more does not survive intact.
  const auto low = [](jlong figure) { return static_cast<int32_t>(figure); };
  // The result only borrows the name's characters, so `name` has to stay alive until the line is
  // written.
  const BenchmarkResult result{name.c_str(), mode, {low(first), low(second), low(third)}, psnr};
  // The name is tested first, so a string that could not be read never reaches the print. A line
  // that was not written costs the caller the ratio as well.
  if (name && append_result(kResultPath, result)) return psnr;
  xjpeg::log_error(kFactoryTag, "resWriter Error!");
  return kComparisonFailed;
}
