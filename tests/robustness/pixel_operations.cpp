// The operations that start from pixels: every form of encode, the rotators and the utilities.
#include <algorithm>
#include <cstdlib>

#include "robustness/operations.h"
#include "support/segment_builder.h"

namespace xjpeg::testing {
namespace {

// Neither side is a multiple of 8 (71 = 8 x 8 + 7, 53 = 6 x 8 + 5), so blocks at the right and
// bottom edges are only partly covered.
constexpr Size kSmall{71, 53};
constexpr Size kTall{24, 528};  // enough rows for strips and for the rotators' threads
constexpr int kQuality = 98;    // noise then outgrows the first buffer of every sink
constexpr EncOption kOption{kQuality, nullptr, 0};

// Enough for a picture of either size in any format.
uint8_t* noise() {
  // Built on the first call and kept, since the records only point to it: 24 x 528 x 4 = 50688
  // bytes. All operations share it, so a utility that works in place needs a copy, as in rotate().
  static Bytes bytes = make_noise(buffer_bytes(XJPEG_RGBA8888, kTall));
  return bytes.data();
}

RawInfo raw_picture(Size size, PixelFormat format, bool progressive = false) {
  RawInfo raw{};
  raw.width = size.width;
  raw.height = size.height;
  raw.pixels = noise();
  raw.format = format;
  raw.progressive = progressive;
  return raw;
}

// Runs `int encode(uint8_t** buffer, Count* size)` on a block that is too small.
template <class Count = int32_t, class Encode>
Outcome into_buffer(Encode encode) {
  // The encode gets the addresses of both variables and may put a larger block here; std::free()
  // then releases whatever pointer it left.
  Count size = 16;
  auto* buffer = static_cast<uint8_t*>(std::malloc(size));
  // Without a block the encode is not run. After a success `size` is taken as the length of the
  // JPEG.
  const Outcome jpeg = buffer && encode(&buffer, &size) ? Bytes(buffer, buffer + size) : Outcome();
  std::free(buffer);
  return jpeg;
}

template <class Encode>
Outcome into_file(Encode encode) {
  const TempFile file;
  return encode(file.path()) ? file.bytes() : Outcome();
}

template <auto kEncode>
auto to_buffer(RawInfo picture) {
  return [=] {
    // A fresh copy for every run, so an encoder that changes the record can't affect the next one.
    RawInfo raw = picture;
    return into_buffer(
        [&](auto buffer, auto size) { return kEncode(&raw, buffer, size, kQuality); });
  };
}

template <auto kEncode>
auto to_file(RawInfo raw) {
  return [=] { return into_file([&](const char* path) { return kEncode(&raw, path, kQuality); }); };
}

// The block holds the time of day, so only its length is compared.
Outcome with_exif() {
  char make[] = "Maker";
  GpsInfo gps{};
  ExifInfo exif{};
  exif.make = make;
  exif.gps = &gps;
  RawInfo raw = raw_picture(kSmall, XJPEG_NV21);
  raw.exif = &exif;
  // The closure runs at once, within this frame: its copy of the record still points to `exif`,
  // and through it to `gps` and `make`, which end with the function.
  const Outcome jpeg = to_buffer<TOVEKDORV_EncodeJpegToBuffer>(raw)();
  return jpeg ? number(static_cast<uint32_t>(jpeg->size()), 4) : Outcome();
}

Outcome from_created_record() {
  RawInfo* raw = TOVEKDORV_CreateRawInfo(kSmall.width, kSmall.height, XJPEG_I444);
  // The copy that is encoded shares the record's pointers, so the encode must end before the
  // record is destroyed. After a failed creation the destroy call gets null.
  const Outcome jpeg = raw ? to_buffer<zem_enc_jpeg_to_buffer>(*raw)() : Outcome();
  TOVEKDORV_DestroyRawInfo(raw);
  return jpeg;
}

Outcome to_stream() {
  const RawInfo raw = raw_picture(kSmall, XJPEG_RGB565);
  // A lambda without captures converts to a function pointer, so the target vector comes in
  // through `user`.
  const EncWriteFn append = [](void* user, const uint8_t* bytes, uint32_t count) {
    std::copy_n(bytes, count, std::back_inserter(*static_cast<Bytes*>(user)));
  };
  Bytes jpeg;
  return zem_enc_jpeg_to_stream(&raw, append, kQuality, &jpeg) ? jpeg : Outcome();
}

Outcome to_memory_sink() {
  const RawInfo raw = raw_picture(kSmall, XJPEG_GRAY8);
  return into_buffer<uint32_t>([&](uint8_t** buffer, uint32_t* size) {
    SinkDesc sink{XJPEG_SINK_MEMORY, nullptr, *buffer, *size};
    // Copied back whatever the result: the encoder may have replaced the block, and into_buffer()
    // frees what `*buffer` holds.
    const int result = zem_enc_jpeg_to_buffer_full_buffer(&raw, &sink, kQuality);
    *buffer = sink.buffer;
    *size = sink.capacity;
    return result;
  });
}

Outcome to_file_sink() {
  const RawInfo raw = raw_picture(kTall, XJPEG_RGB888);
  return into_file([&](const char* path) {
    SinkDesc sink{XJPEG_SINK_FILE, std::fopen(path, "wb"), nullptr, 0};
    return zem_enc_jpeg_to_file_full_buffer(&raw, &sink, kQuality);
  });
}

Outcome in_one_call() {
  return into_buffer<uint32_t>([](uint8_t** buffer, uint32_t* size) {
    return encodeJPEGToBuffer(noise(), kSmall.width, kSmall.height, XJPEG_YUYV, buffer, size,
                              kQuality);
  });
}

Outcome scaled_in_one_call() {
  return into_file([](const char* path) {
    return encodeScaledJPEGToFile(noise(), kTall.width, kTall.height, kSmall.width, kSmall.height,
                                  XJPEG_NV21, path, kQuality);
  });
}

// Only the output tells how the encode went: it has then outgrown its block.
Outcome in_the_background() {
  return into_buffer<uint32_t>([](uint8_t** buffer, uint32_t* size) {
    const uint32_t capacity = *size;
    ThreadPool* pool = initTask(2);
    encodeJPEGToBufferAsync(noise(), kSmall.width, kSmall.height, XJPEG_I420, buffer, size,
                            kQuality, pool);
    // The task writes through pointers into the frame of into_buffer(), so it must end before
    // `*size` is read or that frame is left.
    waitTask(pool);
    return *size > capacity;
  });
}

bool feed_rows(JEInfo* encoder) {
  uint32_t rows = 0;
  while (rows < kSmall.height) {
    // The encoder advances `rows`, and the loop relies on that to end. Each call gets the same
    // start of the noise.
    if (!zem_jpeg_enc_muc_process(encoder, noise(), &rows)) return false;
  }
  return true;
}

bool feed_columns(JEInfo* encoder) {
  alignas(16) int16_t block[64];
  std::copy_n(noise(), std::size(block), block);
  // All entries point to the one block. An MCU has at least 8 rows, so 53 rows make at most 7 MCUs
  // in a column and the table has room to spare.
  const std::vector<int16_t*> blocks(XJPEG_MAX_BLOCKS_IN_MCU * kSmall.height, block);
  if (!__zem_jpeg_enc_col_encoder_init(encoder)) return false;
  uint32_t columns = 0;
  while (columns < kSmall.width) {
    if (!__zem_jpeg_enc_col_entroy_encoder(encoder, blocks.data(), &columns)) return false;
  }
  return __zem_jpeg_enc_col_encoder_finish(encoder);
}

template <bool (*kFeed)(JEInfo*)>
Outcome piece_by_piece() {
  const RawInfo raw = raw_picture(kSmall, XJPEG_I420);
  return into_buffer<uint32_t>([&](uint8_t** buffer, uint32_t* size) {
    const SinkDesc sink{XJPEG_SINK_MEMORY, nullptr, *buffer, *size};
    JEInfo* encoder = zem_jpeg_enc_mcu_init(&raw, &sink, &kOption, nullptr);
    if (!encoder) return false;
    const bool fed = kFeed(encoder);
    // Needed after a failed feed too: this call ends the encoder and hands back the block, which
    // may not be the one that the const sink was given.
    zem_jpeg_enc_mcu_finish(encoder, buffer, size);
    return fed && *buffer;
  });
}

// For a utility that shows a failure by leaving its buffer as it was.
template <class Change>
Outcome changed(const GuardedBuffer& buffer, Change change) {
  // A utility that rewrote the same bytes would count as failed, so its input must give a
  // different result.
  const Bytes before = buffer.bytes();
  change(buffer.data());
  return buffer.bytes() != before ? buffer.bytes() : Outcome();
}

auto rotate(decltype(DORVJ_RotateImage90)* turn, Size size, PixelFormat format) {
  return [=] {
    int32_t turned = 0;
    const Outcome image =
        changed(GuardedBuffer({noise(), static_cast<size_t>(buffer_bytes(format, size))}),
                [&](uint8_t* pixels) { turned = turn(pixels, size.width, size.height, format); });
    // The return value must agree with the pixels. A 1 with untouched pixels, or a 0 with changed
    // ones, gives empty bytes: a success that fails the comparison, not a failure that a test may
    // accept.
    return turned == image.has_value() ? image : Bytes{};  // no bytes are never the right ones
  };
}

auto resize_frame(FrameResizeFn* resize) {
  return [=] {
    constexpr Size kOut{30, 301};
    // The I420 size fits the NV21 resizer too, since both formats hold the same amount of luma and
    // chroma. The odd height leaves the last chroma row with one luma row.
    return changed(GuardedBuffer(buffer_bytes(XJPEG_I420, kOut)), [&](uint8_t* out) {
      resize(noise(), out, kTall.width, kTall.height, kOut.width, kOut.height);
    });
  };
}

auto resize_rgb(RgbResizeFn* resize, int degrees) {
  return [=] {
    constexpr int kSide = 45;
    return changed(GuardedBuffer(buffer_bytes(XJPEG_RGB565, {kSide, kSide})), [&](uint8_t* out) {
      resize(noise(), kSmall.width, kSmall.height, kSmall.width, out, kSide, kSide, kSide,
             XJPEG_RGB565, degrees);
    });
  };
}

Outcome resize_bicubic() {
  constexpr int kSide = 45;
  return changed(GuardedBuffer(buffer_bytes(XJPEG_RGB888, {kSide, kSide})), [](uint8_t* out) {
    std::vector<uint8_t*> rows;
    // A row has 3 x 45 = 135 bytes, so row 2 starts at byte 270 and row 44 ends at 6075, the size
    // of the buffer.
    for (int y = 0; y < kSide; ++y) rows.push_back(out + 3 * kSide * y);
    zem_resize_bicubic(noise(), rows.data(), kSmall.width, kSmall.height, kSide, kSide, 0, 0,
                       XJPEG_RGB888);
  });
}

Outcome resize_plane() {
  return changed(GuardedBuffer(buffer_bytes(XJPEG_GRAY8, kSmall)), [](uint8_t* out) {
    zem_resize_alpha_image(noise(), out, kTall.width, kTall.height, kSmall.width, kSmall.height);
  });
}

}  // namespace

const std::vector<Operation>& pixel_operations() {
  // Building the table calls noise(), so the pixels are complete before it and are destroyed after
  // it.
  static const std::vector<Operation> all = {
      {"ToBuffer", to_buffer<TOVEKDORV_EncodeJpegToBuffer>(raw_picture(kSmall, XJPEG_RGBA8888))},
      {"ToFile", to_file<TOVEKDORV_EncodeJpegToFile>(raw_picture(kTall, XJPEG_YUYV))},
      {"ProgressiveToBuffer",
       to_buffer<TOVEKDORV_EncodeJpegToBuffer>(raw_picture(kSmall, XJPEG_I422, true))},
      {"ProgressiveToFile",
       to_file<TOVEKDORV_EncodeJpegToFile>(raw_picture(kTall, XJPEG_BGRA8888, true))},
      {"StripsToBuffer", to_buffer<TOVEKDORV_PEncodeJpegToBuffer>(raw_picture(kTall, XJPEG_NV12))},
      {"StripsToFile", to_file<DBG_TOVEKDORV_PEncodeJpegToFile>(raw_picture(kTall, XJPEG_I440))},
      {"WithExif", with_exif},
      {"FromCreatedRecord", from_created_record},
      {"ToStream", to_stream},
      {"ToMemorySink", to_memory_sink},
      {"ToFileSink", to_file_sink},
      {"RowByRow", piece_by_piece<feed_rows>},
      {"ColumnByColumn", piece_by_piece<feed_columns>},
      {"InOneCall", in_one_call},
      {"ScaledInOneCall", scaled_in_one_call},
      {"InTheBackground", in_the_background},
      {"Rotate90", rotate(DORVJ_RotateImage90, kTall, XJPEG_RGBA8888)},
      {"Rotate180", rotate(DORVJ_RotateImage180, kSmall, XJPEG_I420)},
      {"Rotate270", rotate(DORVJ_RotateImage270, kTall, XJPEG_NV21)},
      {"ResizeI420", resize_frame(tovek_resize_yuv420)},
      {"ResizeNv21InBands", resize_frame(tovek_resize_nv21_tps)},
      {"ResizeByMean", resize_rgb(__ZemResizeRGBA8888Ex, 90)},
      {"ResizeByOneSample", resize_rgb(__zemResizeRGB8881S, 0)},
      {"ResizeBicubic", resize_bicubic},
      {"ResizePlane", resize_plane},
  };
  return all;
}

}  // namespace xjpeg::testing
