// Cuts a picture into strips, runs them on threads and joins their output.
#include "encoder/api/strips.h"

#include <algorithm>
#include <array>

#include "encoder/input/fetch.h"
#include "encoder/input/planes.h"
#include "encoder/log.h"
#include "encoder/setup.h"
#include "pixel/format.h"
#include "platform/arithmetic.h"
#include "platform/scoped_pool.h"
#include "platform/thread.h"

namespace xjpeg::enc {
namespace {

constexpr int kThreads = 6;
constexpr int32_t kFileStripRows = 64;

// The numbers under which a form logs its failures; 0 for one that it does not log.
struct StripCauses {
  int bad_format;
  int no_strip_list;
  int no_strip_buffer;
};

constexpr StripCauses kFileCauses{786, 0, 818};
constexpr StripCauses kBufferCauses{1365, 1379, 1397};
constexpr int kJoinFailed = 1506;

RawInfo band_of(const RawInfo& picture, int32_t start, int32_t rows) {
  RawInfo band = picture;
  band.height = std::min(rows, picture.height - start);
  band.bandMode = 1;
  band.continuation = start > 0;
  band.moreBands = start + band.height < picture.height;
  band.fullHeight = picture.height;
  band.bandStartRow = start;
  if (!band_spans_frame(input_format(picture))) {
    band.pixels += buffer_bytes(input_format(picture), {picture.width, start});
  }
  return band;
}

// Owns the strips of one picture and their buffers.
class Strips {
 public:
  Strips() = default;
  Strips(const Strips&) = delete;
  Strips& operator=(const Strips&) = delete;
  ~Strips() {
    for (const EncodeStrip& strip : strips_) TOVEKDORV_OsFree(strip.outBuf);
  }

  // `rows` is a multiple of every MCU height.
  bool cut(const char* caller, StripCauses causes, const RawInfo& raw, int32_t rows,
           int32_t quality) {
    if (!fetcher_for(input_format(raw))) return log_failure(caller, causes.bad_format);
    if (!is_encodable_side(raw.width) || !is_encodable_side(raw.height)) {
      return log_failure(caller, kBadSize);
    }
    if (!strips_.allocate_zeroed(divide_up(raw.height, rows))) {
      return causes.no_strip_list && log_failure(caller, causes.no_strip_list);
    }
    int32_t start = 0;
    for (EncodeStrip& strip : strips_) {
      strip.raw = band_of(raw, start, rows);
      strip.quality = quality;
      start += rows;
    }
    return true;
  }

  std::span<EncodeStrip> all() const { return strips_.span(); }

 private:
  Buffer<EncodeStrip> strips_;
};

// The buffer is allocated on the strip's own thread: allocators keep a thread's freed pages for its
// successor, where one thread's many large blocks would go back to the system after every encode. A
// byte per pixel is rarely outgrown, and pages that stay untouched cost nothing.
void run_strip(EncodeStrip* strip) {
  strip->outSize = strip->raw.width * strip->raw.height;
  strip->outBuf = static_cast<uint8_t*>(TOVEKDORV_OsMalloc(strip->outSize));
  if (strip->outBuf) _zem_tencode_jpeg_to_file(strip);
}

// False when the strip or the output has failed.
bool append_strip(EncDest& dest, const EncodeStrip& strip) {
  if (!strip.result) return false;
  dest.append({strip.outBuf, static_cast<size_t>(strip.outSize)});
  return !dest.failed;
}

}  // namespace

int _zem_tencode_jpeg_to_file(EncodeStrip* strip) {
  strip->result =
      zem_enc_jpeg_to_buffer(&strip->raw, &strip->outBuf, &strip->outSize, strip->quality);
  strip->done = 1;
  return 0;
}

bool encode_strips_to_file(const char* caller, const RawInfo& raw, const char* path,
                           int32_t quality) {
  Strips strips;
  if (!strips.cut(caller, kFileCauses, raw, kFileStripRows, quality)) return false;
  ScopedPool pool(kThreads);
  for (EncodeStrip& strip : strips.all()) pool.run<run_strip>(&strip);
  pool.finish();
  if (!std::ranges::all_of(strips.all(), &EncodeStrip::done)) {
    return log_failure(caller, kFileCauses.no_strip_buffer);
  }

  FILE* file = TOVEKDORV_OsFopen(path, "wb");
  if (!file) return false;
  EncDest dest = EncDest::staged(XJPEG_SINK_FILE, file, {});
  const bool written = std::ranges::all_of(
      strips.all(), [&](const EncodeStrip& strip) { return append_strip(dest, strip); });
  return TOVEKDORV_OsFclose(file) == 0 && written;
}

bool encode_strips_to_buffer(const char* caller, const RawInfo& raw, uint8_t** buf, int32_t* size,
                             int32_t quality) {
  Strips strips;
  const int32_t rows = round_up(divide_up(raw.height, kThreads), kMaxImcuRows);
  if (!strips.cut(caller, kBufferCauses, raw, rows, quality)) return false;
  std::array<Thread, kThreads> threads;  // declared after the strips, so joined before those go
  for (size_t i = 0; i < strips.all().size(); ++i) {
    EncodeStrip* strip = &strips.all()[i];
    if (!threads[i].start<run_strip>(strip)) run_strip(strip);
  }

  EncDest dest = EncDest::memory(*buf, std::max(*size, 0));
  bool joined = true;
  for (size_t i = 0; joined && i < strips.all().size(); ++i) {
    threads[i].join();
    if (!strips.all()[i].done) log_failure(caller, kBufferCauses.no_strip_buffer);
    joined = append_strip(dest, strips.all()[i]);
  }
  if (dest.failed) log_failure(caller, kJoinFailed);
  *buf = dest.buffer;
  *size = dest.total();
  return joined;
}

}  // namespace xjpeg::enc
