// The encoder's forms against each other, and all of them against libjpeg-turbo's decoder. The
// payload gives the pixels, the coefficients and the quantisers.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "harness.h"
#include "pixel/format.h"
#include "platform/arithmetic.h"
#include "support/files.h"
#include "support/guarded_buffer.h"
#include "support/reference_decoder.h"
#include "support/segment_builder.h"
#include "xjpeg/encode_mcu.h"

namespace xjpeg::testing {
namespace {

constexpr PixelFormat kFormats[] = {XJPEG_RGB565, XJPEG_RGB888, XJPEG_RGBA8888, XJPEG_BGRA8888,
                                    XJPEG_I420,   XJPEG_I422,   XJPEG_I440,     XJPEG_I444,
                                    XJPEG_GRAY8,  XJPEG_YUYV,   XJPEG_NV21,     XJPEG_NV12};
constexpr int kMcuRows = 16;

// Copies the block and frees it, so the block must come from malloc. A null block of size 0 gives
// empty bytes.
Bytes take(uint8_t* block, size_t size) {
  Bytes bytes(block, block + size);
  std::free(block);
  return bytes;
}

// Returns component samples, not RGB, and stops the run unless the stream is clean. The decoder's
// message is noted first, so that it is printed if a check fails.
Bytes decoded(const Bytes& jpeg, const RawInfo& raw) {
  const Reference picture = reference_decode(jpeg, {.output = ReferenceOutput::kComponents});
  note("libjpeg-turbo says: %s", picture.message.c_str());
  expect(picture.ok && !picture.warnings, "an encoded stream decodes without a warning");
  expect(picture.width == raw.width && picture.height == raw.height, "it has the picture's size");
  return picture.pixels;
}

// ---- From pixels ----

template <class Encode>
Bytes to_buffer(Encode encode, RawInfo raw, int quality, int32_t size = 1) {
  // The encoder gets the address of both buffer and size, and may replace both. The default of one
  // byte makes it grow the buffer; afterwards the size is taken as the length of the stream.
  auto* buffer = static_cast<uint8_t*>(std::malloc(size));
  expect(encode(&raw, &buffer, &size, quality) == 1, "a valid picture encodes");
  return take(buffer, size);
}

template <class Encode>
Bytes to_file(Encode encode, const RawInfo& raw, int quality) {
  const TempFile file;
  expect(encode(&raw, file.path(), quality) == 1, "a valid picture encodes");
  return file.bytes();
}

Bytes to_stream(const RawInfo& raw, int quality) {
  Bytes jpeg;
  // A lambda without captures can be passed as a plain function pointer, so the bytes to append to
  // travel through the user pointer.
  const EncWriteFn append = [](void* user, const uint8_t* bytes, uint32_t count) {
    static_cast<Bytes*>(user)->insert(static_cast<Bytes*>(user)->end(), bytes, bytes + count);
  };
  expect(zem_enc_jpeg_to_stream(&raw, append, quality, &jpeg) == 1, "a valid picture encodes");
  return jpeg;
}

Bytes to_sink(const RawInfo& raw, int quality) {
  SinkDesc sink{XJPEG_SINK_MEMORY, nullptr, nullptr, 0};
  expect(zem_enc_jpeg_to_buffer_full_buffer(&raw, &sink, quality) == 1, "a valid picture encodes");
  // After the call, the sink's capacity is read as the length of the stream.
  return take(sink.buffer, sink.capacity);
}

// Encodes the picture in pieces that, joined, must equal the stream of a single call. A picture of
// 50 rows in bands of 16 gives heights of 16, 16, 16 and 2; only the first has no continuation,
// and only the last has no more bands.
Bytes in_bands(const RawInfo& raw, int quality, int rows) {
  Bytes jpeg;
  for (int start = 0; start < raw.height; start += rows) {
    RawInfo band = raw;
    band.bandMode = 1;
    band.fullHeight = raw.height;
    band.bandStartRow = start;
    band.height = std::min(rows, raw.height - start);
    band.continuation = start > 0;
    band.moreBands = start + rows < raw.height;
    // For these formats the pointer moves to the band's first row. For the others it stays at the
    // start of the picture, and bandStartRow alone tells where the band begins.
    if (is_rgb(raw.format) || raw.format == XJPEG_GRAY8) {
      band.pixels += buffer_bytes(raw.format, {raw.width, start});
    }
    jpeg = std::move(jpeg) + to_buffer(zem_enc_jpeg_to_buffer, band, quality);
  }
  return jpeg;
}

// Gives each plane a buffer of its own, so that the planes no longer follow each other in memory.
// The copies live until the encoder has returned.
Bytes from_separate_planes(RawInfo raw, int quality) {
  const PlaneLayout layout = plane_layout(raw.format, {raw.width, raw.height});
  const auto copy = [&](const Plane& plane) {
    return GuardedBuffer({raw.pixels + plane.offset, raw.pixels + plane.end()});
  };
  const GuardedBuffer y = copy(layout.planes[0]), u = copy(layout.planes[1]),
                      v = copy(layout.planes[2]);
  // Without the pixel pointer, the encoder has only the plane pointers to read these formats from.
  // The other formats keep both.
  if (raw.format == XJPEG_I420 || is_semi_planar(raw.format)) raw.pixels = nullptr;
  raw.plane0 = y.data();
  raw.plane1 = u.data();
  raw.plane2 = v.data();
  return to_buffer(TOVEKDORV_EncodeJpegToBuffer, raw, quality);
}

Bytes in_another_form(Choices& choices, const RawInfo& raw, int quality) {
  // The last three forms are drawn for baseline pictures only.
  switch (choices.between(0, raw.progressive ? 3 : 6)) {
    case 0:
      return to_buffer(TOVEKDORV_PEncodeJpegToBuffer, raw, quality, choices.between(1, 5000));
    case 1:
      return to_file(DBG_TOVEKDORV_PEncodeJpegToFile, raw, quality);
    case 2:
      return to_file(TOVEKDORV_EncodeJpegToFile, raw, quality);
    case 3:
      return from_separate_planes(raw, quality);
    case 4:
      return to_stream(raw, quality);
    case 5:
      return to_sink(raw, quality);
    default:
      // Bands are whole multiples of 16 rows, so that no band but the last ends inside an MCU row.
      return in_bands(raw, quality, kMcuRows * choices.between(1, 9));
  }
}

void encode_pixels(Choices& choices, RawInfo raw, int quality) {
  Bytes jpeg = to_buffer(TOVEKDORV_EncodeJpegToBuffer, raw, quality, choices.between(1, 5000));
  const Bytes pixels = decoded(jpeg, raw);
  // The flag stays set in raw, so the other form below is asked for the same kind of stream that
  // jpeg now holds.
  if ((raw.progressive = choices.one_in(3))) {
    jpeg = to_buffer(TOVEKDORV_EncodeJpegToBuffer, raw, quality);
    expect(decoded(jpeg, raw) == pixels, "a progressive stream shows the baseline's pixels");
  }
  expect(in_another_form(choices, raw, quality) == jpeg, "all forms give the same bytes");
}

// ---- MCU by MCU ----

// Now and then an invalid one.
EncTableSet pick_tables(Choices& choices, const Bytes& payload) {
  EncTableSet tables{};
  tables.component_count = choices.one_in(4) ? 1 : 3;
  tables.table_count = choices.between(1, XJPEG_MAX_QUANT_TABLES);
  tables.restart_each_row = choices.one_in(2);
  tables.size_hint = choices.between(-1000, 20000);
  std::memcpy(tables.base_tables, tiled(payload, sizeof tables.base_tables).data(),
              sizeof tables.base_tables);
  for (auto& component : tables.components) {
    // For about one component in sixteen each range gets wider. With three tables the index may
    // then be 3, one past the last, and a sampling factor may be 0 or 3 instead of 1 or 2.
    const int spare = choices.one_in(16);
    component.quant_table = choices.between(0, tables.table_count - 1 + spare);
    component.h_samp = choices.between(1 - spare, 2 + spare);
    component.v_samp = choices.between(1 - spare, 2 + spare);
  }
  return tables;
}

// Calls `feed` until the record takes no more; it says how far it has come. Nothing when that is
// short of `extent`.
template <class Feed>
std::optional<Bytes> feed_and_finish(JEInfo* je, int32_t extent, Feed feed) {
  uint32_t done = 0;
  while (feed(&done)) {
  }
  // The finish call comes first in the condition, so it is made even when rows or columns are
  // short. The next call runs in either case, and take() frees what it hands out.
  const bool complete = __zem_jpeg_enc_col_encoder_finish(je) && std::cmp_less_equal(extent, done);
  uint8_t* buffer = nullptr;
  uint32_t size = 0;
  zem_jpeg_enc_mcu_finish(je, &buffer, &size);
  Bytes jpeg = take(buffer, size);
  return complete ? std::optional(std::move(jpeg)) : std::nullopt;
}

// One strip serves every call, so the picture repeats it from top to bottom. YUYV gets strips of 8
// rows; every other format is fed I420 strips of 16.
std::optional<Bytes> feed_samples(JEInfo* je, const RawInfo& raw, const Bytes& payload) {
  const size_t bytes = raw.format == XJPEG_YUYV
                           ? buffer_bytes(XJPEG_YUYV, {raw.width, kMcuRows / 2})
                           : buffer_bytes(XJPEG_I420, {raw.width, kMcuRows});
  const GuardedBuffer strip(tiled(payload, bytes));
  return feed_and_finish(je, raw.height, [&](uint32_t* row) {
    return zem_jpeg_enc_muc_process(je, strip.data(), row);
  });
}

// The shift decides how large the coefficients are: below 5 some have no code.
std::optional<Bytes> feed_blocks(JEInfo* je, const RawInfo& raw, const Bytes& payload, int shift,
                                 bool by_columns) {
  constexpr size_t kBlocks = 23, kCoefficients = 64;
  constexpr int kSmallestMcu = 8;
  const GuardedBuffer store(tiled(payload, kBlocks * kCoefficients * sizeof(int16_t)));
  auto* values = reinterpret_cast<int16_t*>(store.data());
  // Division rounds towards zero. A shift of 4 leaves values from -2048 to 2047, while a shift of
  // 15 leaves 0, or -1 for -32768.
  for (int16_t& value : std::span(values, kBlocks * kCoefficients)) value /= 1 << shift;
  // Sized for one line of the smallest MCUs along the longer side, so it is enough for a row as
  // well as a column. A width of 1200 makes room for 150 MCUs.
  std::vector<int16_t*> blocks(size_t{XJPEG_MAX_BLOCKS_IN_MCU} *
                               divide_up(std::max(raw.width, raw.height), kSmallestMcu));
  // The pointers go round the 23 stored blocks: entry 24 points at block 1, which starts at value
  // 64.
  for (size_t i = 0; i < blocks.size(); ++i) blocks[i] = values + i % kBlocks * kCoefficients;

  if (by_columns) expect(__zem_jpeg_enc_col_encoder_init(je), "a new record enters column mode");
  const auto feed = by_columns ? __zem_jpeg_enc_col_entroy_encoder : __zem_jpeg_enc_entroy_encoder;
  // Progress is counted in columns in one mode and in rows in the other, so the extent to reach
  // changes with it.
  return feed_and_finish(je, by_columns ? raw.width : raw.height,
                         [&](uint32_t* done) { return feed(je, blocks.data(), done); });
}

void encode_mcus(Choices& choices, const RawInfo& raw, int quality, const Bytes& payload) {
  const EncTableSet tables = pick_tables(choices, payload);
  const SinkDesc sink{XJPEG_SINK_MEMORY, nullptr, nullptr, 0};
  const EncOption option{quality, nullptr, 0};
  JEInfo* je = zem_jpeg_enc_mcu_init(&raw, &sink, &option, choices.one_in(3) ? nullptr : &tables);
  // The tables may be invalid, so a refusal is a proper answer here and breaks no promise.
  if (!je) return;
  const int shift = choices.between(4, 15);
  const auto jpeg = choices.one_in(3) ? feed_samples(je, raw, payload)
                                      : feed_blocks(je, raw, payload, shift, choices.one_in(2));
  // Only a complete stream has to decode. The samples are not compared with anything; the checks
  // inside decoded() are the test.
  if (jpeg) decoded(*jpeg, raw);
}

}  // namespace

void fuzz(Choices& choices, const Bytes& payload) {
  constexpr Size kShapes[] = {{20, 20}, {70, 70}, {70, 70}, {1200, 18}, {18, 800}};  // to strips
  const Size size = choices.size_within(choices.one_of(kShapes));
  const int quality = choices.one_in(4) ? 100 : choices.between(1, 100);
  RawInfo raw{};
  raw.width = size.width;
  raw.height = size.height;
  raw.format = choices.one_of(kFormats);
  // Must outlive both ways of encoding below, since raw only points into it.
  const GuardedBuffer pixels(tiled(payload, buffer_bytes(raw.format, size)));
  raw.pixels = pixels.data();
  note("%dx%d, format %d, quality %d", raw.width, raw.height, raw.format, quality);
  if (choices.one_in(3)) return encode_mcus(choices, raw, quality, payload);
  encode_pixels(choices, raw, quality);
}

}  // namespace xjpeg::testing
