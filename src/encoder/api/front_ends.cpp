// The front ends that encode a whole picture, or a band of one: a single driver over each sink.
#include "encoder/input/fetch.h"
#include "encoder/input/planes.h"
#include "encoder/log.h"
#include "encoder/output/markers.h"
#include "encoder/progressive/passes.h"
#include "encoder/scan.h"
#include "encoder/setup.h"
#include "xjpeg/encode.h"

using namespace xjpeg;
using namespace xjpeg::enc;

namespace {

// Runs each encode through the same steps: create an encoder for the sink, write the header, feed
// rows until none are left, and close the image. The front ends differ in the sink they set up, in
// the numbers they log and in what they do with the caller's buffer or file. The memory form can
// also write one band of a picture, for which the encoder is first moved to the band's place. The
// shorter forms wrap a quality into an option record and forward.
constexpr int32_t kMinBufferBytes = 2048;
constexpr int kNegativeCapacity = 142;
constexpr int kBufferEnlarged = 148;
constexpr int kFileNotOpened = 1801;

// How a front end reports, and what it can write.
struct FrontEnd {
  const char* name;
  // Logged when no encoder could be made; the two numbers below are for an encode that started and
  // then failed.
  Failure refused;
  int failed_number;
  int progressive_failed_number;  // kBaselineOnly refuses progressive records
};

// Doubles as a mark in progressive_failed_number, so 0 can't serve there as a real log number.
constexpr int kBaselineOnly = 0;
constexpr char kNoRecord[] = "pJEInfo fail";

constexpr FrontEnd kToBuffer{"zem_enc_jpeg_to_buffer_ex", {"initiaize fail", 237}, 394, 394};
constexpr FrontEnd kToFile{"zem_enc_jpeg_to_file_ex", {kNoRecord, 1807}, 1867, 1828};
constexpr FrontEnd kToStream{"zem_enc_jpeg_to_stream_ex", {kNoRecord, 1906}, 1923, kBaselineOnly};
constexpr FrontEnd kToGivenBuffer{
    "zem_enc_jpeg_to_buffer_ex_full_buffer", {kNoRecord, 1971}, 1989, kBaselineOnly};
constexpr FrontEnd kToGivenFile{
    "zem_enc_jpeg_to_file_ex_full_buffer", {kNoRecord, 2047}, 2062, kBaselineOnly};

// The part of a picture that one encode writes.
struct Band {
  // The height the header announces, which for a band is that of the full picture. With the
  // defaults below, a height alone describes a whole picture.
  int32_t frame_height;
  bool first = true;
  bool last = true;
};

// Null, and logged, when the request is refused. Nothing has been written by then.
Encoder create(const FrontEnd& front, const RawInfo* raw, const SinkDesc& sink,
               const EncOption* opt) {
  Encoder je;
  // The null tests come first because has_pixels and the progressive test read the record.
  if (raw && opt && has_pixels(*raw) &&
      (!raw->progressive || front.progressive_failed_number != kBaselineOnly)) {
    je.reset(__zem_jpeg_enc_initiaize(raw, &sink, opt, nullptr));
  }
  if (!je) {
    log_failure(front.name, front.refused);
    return nullptr;
  }
  je->exif = raw->exif;
  return je;
}

// Moves the record to the band's place in its picture. False when the band lies outside it or would
// not join its neighbours.
bool seek_to_band(JEInfo& je, const RawInfo& raw) {
  // With MCUs 16 rows high, a band may start at row 48 but not at 40. Only the last band may end
  // within an MCU row, as a partial row can't be continued by the next band.
  const int32_t mcu_height = je.frame.imcu_height();
  const int32_t start = raw.bandStartRow;
  if (raw.progressive || start < 0 || start % mcu_height != 0) return false;
  if (raw.moreBands && raw.height % mcu_height != 0) return false;

  const bool given_whole_frame = band_spans_frame(je.input.format);
  // The full height matters to a first band, whose header announces it, and to formats whose
  // planes are located by it. With 100 rows in all and a band of 30, a start of 80 is refused
  // because it exceeds 70. Comparing with the difference avoids overflow in start plus height.
  if (given_whole_frame || !raw.continuation) {
    if (!is_encodable_side(raw.fullHeight) || start > raw.fullHeight - raw.height) return false;
  }
  // Here the pixels point at the whole frame, so the planes are located again from the start row.
  // For other formats they must already point at the band.
  if (given_whole_frame) je.input = locate_planes(raw, raw.fullHeight, start);
  // A band starting at row 48 with MCUs 16 rows high resumes the entropy coder as of MCU row 3.
  if (raw.continuation) je.entropy = entropy_at_restart(je.scan, start / mcu_height, &je.dest);
  return true;
}

// Lends the frame the full height just while the baseline header is written, then restores the
// band's own, which the rest of the encode works with. The progressive branch ignores
// frame_height; seek_to_band refuses progressive bands, so there it is the picture's own height.
void write_header(JEInfo* je, int32_t frame_height) {
  if (je->frame.progressive) return write_file_header(je);
  const int32_t band_height = std::exchange(je->frame.image_height, frame_height);
  __zem_jpeg_enc_make_header(je);
  je->frame.image_height = band_height;
}

// Only the first band writes a header and only the last an end mark, so bands appended in order
// form one image. A progressive picture needs its remaining passes after the row loop and before
// the end mark.
bool write_band(JEInfo* je, Band band) {
  if (band.first) write_header(je, band.frame_height);
  while (has_rows_left(*je)) {
    if (!__zem_jpeg_enc_process_image_data(je)) return false;
  }
  if (je->frame.progressive) {
    if (!run_remaining_passes(je)) return false;
    xjpeg_enc_release_prog_info(je);
  }
  return band.last ? __zem_jpeg_enc_make_end_mark(je) : __zem_jpeg_enc_make_without_end_mark(je);
}

bool encode(const FrontEnd& front, JEInfo& je, Band band) {
  if (write_band(&je, band)) return true;
  // For a file this logs 1867 for baseline and 1828 for progressive. The mark 0 is never logged,
  // since create refuses progressive records for those front ends.
  const int number = je.frame.progressive ? front.progressive_failed_number : front.failed_number;
  return log_failure(front.name, {"__zem_jpeg_enc_process_image_data fail", number});
}

bool encode(const FrontEnd& front, JEInfo& je) {
  return encode(front, je, {je.frame.image_height});
}

// The C library may hold back the last bytes, and their failure, until the file is closed.
int close_after(bool encoded, FILE* file) { return TOVEKDORV_OsFclose(file) == 0 && encoded; }

}  // namespace

// Takes over `*buf`: a refused record frees the block and leaves null and 0 behind. After an
// encode, even a failed one, `*buf` and `*size` come from the sink, so callers must drop older
// copies of the pointer.
int zem_enc_jpeg_to_buffer_ex(const RawInfo* raw, uint8_t** buf, uint32_t* size,
                              const EncOption* opt) {
  if (!buf || !size) return 0;
  Encoder je = create(kToBuffer, raw, {XJPEG_SINK_MEMORY, nullptr, *buf, *size}, opt);
  // Needs the encoder, because the MCU height comes from its frame. Dropping the encoder on
  // failure leads both kinds of refusal to the same exit.
  if (je && raw->bandMode && !seek_to_band(*je, *raw)) {
    log_failure(kToBuffer.name, kToBuffer.refused);
    je.reset();
  }
  if (!je) {
    // The exchange clears the caller's pointer, so the block can't be freed a second time through
    // it.
    TOVEKDORV_OsFree(std::exchange(*buf, nullptr));
    *size = 0;
    return 0;
  }
  const Band band = raw->bandMode ? Band{raw->fullHeight, !raw->continuation, !raw->moreBands}
                                  : Band{raw->height};
  const bool encoded = encode(kToBuffer, *je, band);
  *buf = je->dest.buffer;
  *size = je->dest.total();
  return encoded;
}

int zem_enc_jpeg_to_file_ex(const RawInfo* raw, const char* path, const EncOption* opt) {
  // The encoder comes before the file: opening with "wb" empties an existing file, which a refused
  // record should not cause.
  const Encoder je = create(kToFile, raw, {XJPEG_SINK_FILE, nullptr, nullptr, 0}, opt);
  if (!je) return 0;
  FILE* file = path ? TOVEKDORV_OsFopen(path, "wb") : nullptr;
  if (!file) return log_failure(__func__, kFileNotOpened);
  je->dest.file = file;
  return close_after(encode(kToFile, *je), file);
}

int zem_enc_jpeg_to_stream_ex(const RawInfo* raw, EncWriteFn write, const EncOption* opt,
                              void* user) {
  if (!write) return 0;
  const Encoder je = create(kToStream, raw, {XJPEG_SINK_STREAM, nullptr, nullptr, 0}, opt);
  if (!je) return 0;
  // The callback and its argument must be in place before encode, which writes the header first.
  je->dest.write = write;
  je->dest.user = user;
  return encode(kToStream, *je);
}

int zem_enc_jpeg_to_buffer_ex_full_buffer(const RawInfo* raw, SinkDesc* sink,
                                          const EncOption* opt) {
  if (!sink) return 0;
  const Encoder je =
      create(kToGivenBuffer, raw, {XJPEG_SINK_MEMORY, nullptr, sink->buffer, sink->capacity}, opt);
  if (!je) return 0;
  const bool encoded = encode(kToGivenBuffer, *je);
  // The capacity field now holds the length written, so set it again before reusing the sink. A
  // refused record leaves the sink's fields unchanged.
  sink->buffer = je->dest.buffer;
  sink->capacity = je->dest.total();
  return encoded;
}

int zem_enc_jpeg_to_file_ex_full_buffer(const RawInfo* raw, SinkDesc* sink, const EncOption* opt) {
  if (!sink || !sink->file) return 0;
  const Encoder je = create(kToGivenFile, raw, {XJPEG_SINK_FILE, sink->file, nullptr, 0}, opt);
  // Closes the caller's file even when no encoder was made; only the early return above leaves it
  // open.
  return close_after(je && encode(kToGivenFile, *je), sink->file);
}

int zem_enc_jpeg_to_buffer(const RawInfo* raw, uint8_t** buf, int32_t* size, int32_t quality) {
  if (!buf || !size) return 0;
  // A negative size would turn into a huge capacity below, where it is read as unsigned: -1 would
  // become 4294967295.
  if (*size < 0) return log_failure(__func__, kNegativeCapacity);
  // A capacity of 500 grows to 2048, while 2048 is kept. The log entry is only a notice and the
  // encode goes on. If the block can't grow, `*buf` and `*size` stay as they were.
  if (*size < kMinBufferBytes) {
    log_failure(__func__, kBufferEnlarged);
    void* enlarged = TOVEKDORV_OsRealloc(*buf, kMinBufferBytes);
    if (!enlarged) return 0;
    *buf = static_cast<uint8_t*>(enlarged);
    *size = kMinBufferBytes;
  }
  const EncOption opt{quality, nullptr, 0};
  return zem_enc_jpeg_to_buffer_ex(raw, buf, reinterpret_cast<uint32_t*>(size), &opt);
}

int zem_enc_jpeg_to_file(const RawInfo* raw, const char* path, int32_t quality) {
  const EncOption opt{quality, nullptr, 0};
  return zem_enc_jpeg_to_file_ex(raw, path, &opt);
}

int zem_enc_jpeg_to_stream(const RawInfo* raw, EncWriteFn write, int32_t quality, void* user) {
  const EncOption opt{quality, nullptr, 0};
  // A null `user` is refused here, while the longer form accepts it.
  return user && zem_enc_jpeg_to_stream_ex(raw, write, &opt, user);
}

int zem_enc_jpeg_to_buffer_full_buffer(const RawInfo* raw, SinkDesc* sink, int32_t quality) {
  const EncOption opt{quality, nullptr, 0};
  return zem_enc_jpeg_to_buffer_ex_full_buffer(raw, sink, &opt);
}

int zem_enc_jpeg_to_file_full_buffer(const RawInfo* raw, SinkDesc* sink, int32_t quality) {
  const EncOption opt{quality, nullptr, 0};
  return zem_enc_jpeg_to_file_ex_full_buffer(raw, sink, &opt);
}
