// The operations that read a JPEG file.
#include <cstring>

#include "decoder/control/bands/band_buffer.h"
#include "decoder/control/bands/mid_point_blob.h"
#include "robustness/operations.h"
#include "support/fault_injection.h"
#include "support/segment_builder.h"

namespace xjpeg::testing {
namespace {

// The height of an MCU in the 4:2:0 files of sample_files().
constexpr int kBandRows = 16;

// refuses() is asked on each call, so a failure can strike in the middle of a decode and not just
// at its start; -1 reports it.
int32_t read_or_fail(void* user, void* buffer, int32_t count) {
  return refuses(Resource::kReads) ? -1 : MemoryStream::read(user, buffer, count);
}

int32_t skip_or_fail(void* user, void* unused, int32_t count) {
  return refuses(Resource::kSeeks) ? -1 : MemoryStream::skip(user, unused, count);
}

// Any call takes the null record that a failed creation leaves.
class InputRecord : public Record {
 public:
  explicit InputRecord(const Input& input, PixelFormat format = XJPEG_RGBA8888,
                       DecOption option = 0)
      : Record(input.jpeg, format, option, input.kind) {
    if (!get() || input.kind != InputKind::kStream) return;
    get()->io->read = read_or_fail;
    get()->io->skip = skip_or_fail;
  }
  // Runs before the destructor of Record, so an iteration that stopped half way is ended first. It
  // is also called with null and for records that never began one.
  ~InputRecord() { TOVEKDORV_AbortJPEGIter(get()); }
};

// Calls `Outcome use(source, size)` with the file in memory, or with a path and a size of 0.
template <class Use>
Outcome with_source(const Input& input, Use use) {
  // Streams take the path too. The temporaries last until `use` has returned, so the pointer must
  // not be kept in its result.
  if (input.kind != InputKind::kMemory) return use(TempFile(input.jpeg).path(), 0);
  return use(GuardedBuffer(input.jpeg).data(), static_cast<int32_t>(input.jpeg.size()));
}

template <class T>
Bytes raw_bytes(const T& value) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
  return {bytes, bytes + sizeof value};
}

Bytes text_bytes(const char* text) {
  return text ? Bytes(text, text + std::strlen(text)) : Bytes{};
}

// Rounds down: 67 x 45 by 8 is 8 x 5.
Size reduced(Size size, int divisor) { return {size.width / divisor, size.height / divisor}; }

Rect lower_right(Size size) {
  // Stays inside the picture, since all parts round down: 67 x 45 gives x 22, y 15, width 33 and
  // height 30, which ends at column 55 and at the bottom edge, 15 + 30 = 45.
  return {size.width / 3, size.height / 3, size.width / 2, size.height * 2 / 3};
}

template <auto kParse>
Outcome header(const Input& input) {
  // Given no values here, so a field that kParse leaves unset gets into the outcome, where a
  // comparison of two runs can show it.
  HeaderInfo found;
  return kParse(InputRecord(input).get(), &found) ? Outcome(raw_bytes(found)) : Outcome();
}

Outcome image_type(const Input& input) {
  return TOVEKDORV_GetImageType(InputRecord(input).get()) ? Outcome(Bytes{}) : Outcome();
}

// Every field that takes an allocation, and some that come after them.
Outcome exif_of(DecInfo* info) {
  const ExifPtr exif(DORVJ_CreatExifInfo(info));
  if (!exif) return {};
  // All parts are copied before `exif` goes out of scope. A missing GPS record or thumbnail adds
  // no bytes and is not a failure.
  Bytes all = text_bytes(exif->make) + raw_bytes(exif->orientation) +
              text_bytes(exif->date_time_original) + raw_bytes(exif->thumbnail);
  if (exif->gps) all = all + text_bytes(exif->gps->map_datum);
  if (const uint8_t* data = exif->thumbnail_data) {
    all = all + Bytes(data, data + exif->thumbnail.length);
  }
  return all;
}

Outcome through_handle(const Input& input) {
  return with_source(input, [&](const void* source, int32_t size) {
    const int32_t handle =
        TOVEKDORV_OpenDecHandle(source, size, size ? XJPEG_IO_MEMORY : XJPEG_IO_PATH);
    const GuardedBuffer out(buffer_bytes(XJPEG_RGB565, input.size));
    // The result of the last call decides the outcome for opening, setting up and decoding
    // together. The handle is closed either way, before the bytes are copied.
    const bool done = TOVEKDORV_DecodeJPEG(TOVEKDORV_SetDecInfoFromHandle(handle, XJPEG_RGB565),
                                           out.data(), input.size.width, input.size.height);
    TOVEKDORV_CloseDecHandle(handle);
    return done ? Outcome(out.bytes()) : Outcome();
  });
}

auto decode(PixelFormat format, int divisor, DecOption option = 0) {
  return [=](const Input& input) {
    return InputRecord(input, format, option).decode(reduced(input.size, divisor));
  };
}

auto decode_on_threads(decltype(TOVEKDORV_PDecodeJPEG)* decode_jpeg, PixelFormat format,
                       int divisor) {
  return [=](const Input& input) {
    const InputRecord record(input, format);
    const Size size = reduced(input.size, divisor);
    return record.into(size, [&](uint8_t* out) {
      return decode_jpeg(record.get(), out, size.width, size.height, divisor);
    });
  };
}

Outcome decode_in_one_call(const Input& input) {
  return with_source(input, [&](const void* source, int32_t size) {
    const GuardedBuffer out(buffer_bytes(XJPEG_YUYV, input.size));
    return decodeJPEG(source, size, out.data(), input.size.width, input.size.height, XJPEG_YUYV)
               ? out.bytes()
               : Outcome();
  });
}

Outcome exif_in_one_call(const Input& input) {
  return with_source(input, [&](const void* source, int32_t size) {
    // exif_of() copies what it needs from `info`, so the destroy call can follow it. A null from
    // getExif() goes through both.
    DecInfo* info = getExif(source, size);
    const Outcome exif = exif_of(info);
    destroyExif(info);
    return exif;
  });
}

Outcome two_steps(const Input& input) {
  const InputRecord record(input);
  // This call sets out_width and out_height for a sample size of 2. The buffer is made from them,
  // so it must come first, and the decode must be given the same 2.
  if (!TOVEKDORV_SkiaInitializeJPEG(record.get(), 2)) return {};
  return record.into({record->out_width, record->out_height},
                     [&](uint8_t* out) { return TOVEKDORV_SkiaDecodeJPEG(record.get(), out, 2); });
}

Outcome rectangle(const Input& input) {
  InputRecord record(input, XJPEG_BGRA8888);
  if (record.get()) record.select(lower_right(input.size));
  return record.decode(input.size);
}

auto region(decltype(TOVEKDORV_DecodeRegion)* decode_region, int sample_size) {
  return [=](const Input& input) -> Outcome {
    const InputRecord record(input, XJPEG_RGBA8888, XJPEG_OPTION_REGION_MAP);
    // The decode of a region relies on the map that this scan builds and that the option above
    // asks for.
    if (!TOVEKDORV_ScanHuffmanInfo(record.get())) return {};
    // The rectangle lies in the reduced picture, not in the full one. With 67 x 45 and a sample
    // size of 16 that is 4 x 2, and lower_right() gives x 1, y 0, width 2 and height 1. With
    // either side below 32 pixels it would be empty.
    const Size whole = reduced(input.size, sample_size);
    const Rect rect = lower_right(whole);
    return record.into(rect.size(), [&](uint8_t* out) {
      return decode_region(record.get(), out, whole.width, whole.height, rect.x, rect.y, rect.width,
                           rect.height, sample_size);
    });
  };
}

template <class Step>
bool repeat_until_done(Step step) {
  // Starts at AGAIN so that the first step runs. Any other status ends the loop, and anything but
  // DONE is a failure.
  IterStatus status = XJPEG_ITER_AGAIN;
  while (status == XJPEG_ITER_AGAIN) status = step();
  return status == XJPEG_ITER_DONE;
}

bool prepare(const Record& record, Size size) {
  return repeat_until_done(
      [&] { return TOVEKDORV_PrepareJPEGIter(record.get(), size.width, size.height); });
}

Outcome plain_bands(const Input& input) {
  const InputRecord record(input, XJPEG_NV12);
  const Size size = input.size;
  return record.into(size, [&](uint8_t* out) {
    // Decoding starts only after the preparation has reported done. All steps write to the same
    // `out`, which holds the whole picture.
    return prepare(record, size) && repeat_until_done([&] {
             return TOVEKDORV_DecodeJPEGIter(record.get(), out, size.width, size.height,
                                             XJPEG_ITER_FULL_HEIGHT, kBandRows);
           });
  });
}

// The stored form of the resume point that a decode leaves, which it may fail to record. Only a
// frame of one scan has any.
Outcome mid_point_blob(const Input& input) {
  const InputRecord record(input);
  if (!record.get()) return {};
  // Set before the decode, which then has a point to record. The blob has room for an int32_t and
  // that one point.
  record->mid_point_count = 1;
  Bytes blob(sizeof(int32_t) + XJPEG_MID_POINT_BYTES);
  if (!record.decode(input.size) || !store_mid_points(*record.get(), blob)) return {};
  // Either a point was stored, or the state still says recording after the decode. With neither,
  // the outcome is a failure.
  return record->mid_points[0] || record->mid_point_state == XJPEG_MID_POINTS_RECORDING ? blob
                                                                                        : Outcome();
}

// The last segment's margin bands, which also build the map.
auto last_segment(bool resumed) {
  return [=](const Input& input) -> Outcome {
    // Without resuming, the blob is just a zero int32_t with no points behind it. Otherwise a full
    // decode on a record of its own supplies it.
    const Outcome blob = resumed ? mid_point_blob(input) : Bytes(sizeof(int32_t));
    const InputRecord record(input, XJPEG_I420);
    const Size size = input.size;
    // The order matters: the pointers are tested before they are followed, and the points are
    // loaded before the iteration is prepared.
    if (!blob || !record.get() || !load_mid_points(*record.get(), *blob) ||
        !prepare(record, size)) {
      return {};
    }
    Bytes bands;
    const GuardedBuffer band(margin_band_bytes(XJPEG_I420, size.width, kBandRows));
    const bool done = repeat_until_done([&] {
      const IterStatus status =
          TOVEKDORV_DecodeJPEGMidpIter4KVR(record.get(), band.data(), size.width, size.height,
                                           XJPEG_ITER_BANDS | XJPEG_ITER_BUILD_MAP, 2, kBandRows);
      // The next step writes to the same band, so its bytes are taken now, also from the step that
      // reports done. After a failure they are all dropped.
      bands.insert(bands.end(), band.data(), band.data() + band.size());
      return status;
    });
    return done ? bands : Outcome();
  };
}

Bytes make_exif_block() {
  TiffBuilder tiff;
  const Bytes thumbnail = make_jpeg({.width = 16, .height = 16, .optimize = true, .seed = 2});
  // Parts are added from the inside out, because a directory entry holds the offset that add() or
  // add_ifd() returned: first the thumbnail, then the inner directories, then the main one in
  // finish().
  const uint32_t ifd1 =
      tiff.add_ifd({tiff.shorts(0x0103, {6}), tiff.one_long(0x0201, tiff.add(thumbnail)),
                    tiff.one_long(0x0202, static_cast<uint32_t>(thumbnail.size()))});
  const uint32_t camera = tiff.add_ifd({tiff.text(0x9003, "2001:02:03 04:05:06")});
  const uint32_t gps = tiff.add_ifd({tiff.text(0x0012, "WGS-84")});
  return tiff.finish({tiff.text(0x010F, "Maker"), tiff.shorts(0x0112, {6}),
                      tiff.one_long(0x8769, camera), tiff.one_long(0x8825, gps)},
                     ifd1);
}

}  // namespace

const std::vector<Reading>& readings() {
  // The thumbnail entry is the only one with a fallback: the same decode without the option, for
  // when the picture itself is given. The two entries for TOVEKDORV_DecodeRegion differ only in
  // the sample size.
  static const std::vector<Reading> all = {
      {"ImageType", image_type},
      {"Parser", header<TOVEKDORV_Parser>},
      {"JpgParser", header<TOVEKDORV_JpgParser>},
      {"Exif", [](const Input& input) { return exif_of(InputRecord(input).get()); }},
      {"Handle", through_handle},
      {"Whole", decode(XJPEG_RGBA8888, 1)},
      {"Resampled", decode(XJPEG_NV21, 3)},
      {"Eighth", decode(XJPEG_RGB565, 8)},
      {"Upright", decode(XJPEG_RGBA8888, 2, XJPEG_OPTION_EXIF_ORIENTATION)},
      {"Thumbnail", decode(XJPEG_RGBA8888, 4, XJPEG_OPTION_THUMBNAIL), decode(XJPEG_RGBA8888, 4)},
      {"TwoSteps", two_steps},
      {"Rectangle", rectangle},
      {"Region", region(TOVEKDORV_DecodeRegion, 1)},
      {"PooledRegion", region(TOVEKDORV_DecodeRegion, 16)},
      {"PlainBands", plain_bands},
      {"MarginBands", last_segment(false)},
      {"ResumedBands", last_segment(true)},
      {"DecodeInOneCall", decode_in_one_call},
      {"ExifInOneCall", exif_in_one_call},
  };
  return all;
}

const std::vector<Reading>& parallel_readings() {
  static const std::vector<Reading> all = {
      {"Pool", decode_on_threads(TOVEKDORV_PDecodeJPEG, XJPEG_I420, 1)},
      {"FourBands", decode_on_threads(TOVEKDORV_PDecodeJPEG_RST, XJPEG_NV21, 4)},
      {"TwoBands", decode_on_threads(TOVEKDORV_PDecodeJPEG_No_RST, XJPEG_RGB565, 3)},
      {"RegionInHalves", region(TOVEKDORV_PDecodeRegion, 1)},
      {"RegionInJobs", region(TOVEKDORV_P2DecodeRegion, 1)},
  };
  return all;
}

std::vector<SampleFile> sample_files(Size size, int quality, size_t padding) {
  const auto make = [&](JpegOptions options) {
    options.width = size.width;
    options.height = size.height;
    options.sampling = k420;
    options.quality = quality;
    options.optimize = true;
    options.segments = {{0xFE, make_noise(padding)}, exif_segment(make_exif_block())};
    return make_jpeg(options);
  };
  // The baseline file has to stay first: NothingInAReadingOnThreads takes it with front().
  return {{"baseline", make({})},
          {"restarts", make({.restart_rows = 1})},
          {"three scans", make({.scans = scan_per_component_script(3)})},
          {"progressive", make({.progressive = true})}};
}

}  // namespace xjpeg::testing
