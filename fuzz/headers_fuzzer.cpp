// The header queries, the thumbnail locator and the Exif reader, and what the encoder makes of the
// Exif record.
#include <algorithm>
#include <cstring>

#include "decoder/control/setup/request.h"
#include "decoder/frontend/exif_reader.h"
#include "decoder/frontend/thumbnail_locator.h"
#include "requests.h"
#include "support/jpeg_surgery.h"
#include "support/reference_decoder.h"
#include "support/segment_builder.h"

namespace xjpeg::testing {
namespace {

// Has no padding, so two compare as bytes.
struct Answers {
  // Gets the queries' results converted to one width, so a bool is 0 or 1. A new field must leave
  // no gap, since fuzz() compares the whole struct with memcmp.
  uint32_t type, parsed, parsed_leniently, end, located, orientation, tiff, tiff_stream;
  HeaderInfo header, lenient_header;
  FileHeader file;
};

// Puts the queries to one record in a fixed order. fuzz() calls this once for memory and once for
// the kind it picked, so an answer may depend on the bytes alone.
Answers ask(const Bytes& file, InputKind kind) {
  const Record record(file, XJPEG_RGBA8888, 0, kind);
  DecInfo* info = record.get();
  // Zeroed, so that what a failed query leaves unwritten still compares equal between two calls.
  Answers answers{};
  answers.type = TOVEKDORV_GetImageType(info);
  answers.parsed = TOVEKDORV_Parser(info, &answers.header);
  answers.parsed_leniently = TOVEKDORV_JpgParser(info, &answers.lenient_header);
  // Only the returned offset is compared; the header that this call fills is dropped.
  HeaderInfo from_start{};
  answers.end = DORVJ_GetEOIOffset(info->io, &from_start);

  // Opens a new input for each question, because the one before has moved its reader. An input
  // that does not open counts as 0.
  const auto from_the_start = [&](auto read) {
    const Owned<DecodeInput> input = open_image(*info);
    return input ? read(input->reader) : 0u;
  };
  answers.located = from_the_start([&](SourceReader& reader) {
    return DORVJ_ParseFileHeader(&reader, kWalkMode, &answers.file) == DecodeStatus::kOk;
  });
  // No orientation also gives 0, the same as an input that does not open.
  answers.orientation = from_the_start(
      [](SourceReader& reader) { return read_exif_orientation(reader).value_or(0); });
  answers.tiff = from_the_start(
      [&](SourceReader& reader) { return DORVJ_ReadTiffInfo(info, &reader, 0, reader.size, 0); });
  // Must come after the TIFF query, to hold the offset as that call left it on the record.
  answers.tiff_stream = info->stream_offset;
  return answers;
}

// Follows the route of opening a handle, making a record from it and closing it. The buffer is
// declared first, so it outlives the handle.
void ask_through_handle(const Bytes& file, const Answers& answers) {
  const GuardedBuffer bytes(file);
  const int32_t handle =
      TOVEKDORV_OpenDecHandle(bytes.data(), static_cast<int32_t>(bytes.size()), XJPEG_IO_MEMORY);
  const DecInfo* info = TOVEKDORV_SetDecInfoFromHandle(handle, XJPEG_RGBA8888);
  // The width stands for the size, and it is compared only when the plain parser took the header.
  expect(!answers.parsed || info->image_width == static_cast<int32_t>(answers.header.width),
         "a handle knows the picture's size");
  TOVEKDORV_CloseDecHandle(handle);
}

// The record is a temporary that is gone when this returns, so the result has to stand without its
// input.
ExifPtr read_exif(const Bytes& file, InputKind kind = InputKind::kMemory) {
  return ExifPtr(DORVJ_CreatExifInfo(Record(file, XJPEG_RGBA8888, 0, kind).get()));
}

ExifPtr read_first_app1(const Bytes& file) {
  const std::vector<size_t> places = find_markers(file, 0xE1);
  if (places.empty()) return nullptr;
  // Runs from the 0xFF of the marker to the end of the file, so the size passed on is that of the
  // rest and not the segment's own length.
  const GuardedBuffer segment{std::span(file).subspan(places.front())};
  return ExifPtr(
      DORVJ_CreatExifInfoUseExifBuffer(segment.data(), static_cast<int32_t>(segment.size())));
}

// A missing text and an empty one compare as equal.
std::string_view text(const char* value) { return value ? value : ""; }

void expect_same_tags(const ExifInfo& read, const ExifInfo& written) {
  using std::ranges::equal;
  expect(text(read.make) == text(written.make) && text(read.model) == text(written.model),
         "texts come back as they were written");
  // The tag holds 16 bits, so a wider orientation is compared by its low half: 65542 has to come
  // back as 6.
  expect(read.orientation == static_cast<uint16_t>(written.orientation) &&
             equal(read.exposure_time, written.exposure_time) &&
             equal(read.x_resolution, written.x_resolution),
         "numbers come back as they were written");
  // Goes one way: a position that was written must be read, while one that was not written is not
  // looked at.
  expect(!written.gps || (read.gps && equal(read.gps->latitude, written.gps->latitude)),
         "the position comes back as it was written");
  const uint32_t method_size = written.gps_processing_method_size;  // 0 stands for a text
  expect(!written.gps || method_size == 0 || read.gps_processing_method_size == method_size,
         "the processing method keeps its length");
  // A thumbnail may be absent after the round trip, but one that is there must match in length and
  // in each byte.
  expect(!read.thumbnail_data || equal(std::span(read.thumbnail_data, read.thumbnail.length),
                                       std::span(written.thumbnail_data, written.thumbnail.length)),
         "the thumbnail comes back as it was written");
}

// Encodes a picture of one grey pixel with this record, then checks the file twice: the reference
// decoder must take it without a warning, and our own reader must find the same tags.
void write_back(ExifInfo& exif) {
  uint8_t pixel = 0;
  RawInfo raw{};
  raw.width = raw.height = 1;
  raw.format = XJPEG_GRAY8;
  raw.pixels = &pixel;
  raw.exif = &exif;
  Bytes jpeg;
  // Captures nothing, so it converts to a plain function pointer; the output travels through
  // `user`.
  const EncWriteFn append = [](void* user, const uint8_t* bytes, uint32_t count) {
    static_cast<Bytes*>(user)->insert(static_cast<Bytes*>(user)->end(), bytes, bytes + count);
  };
  if (!zem_enc_jpeg_to_stream(&raw, append, 90, &jpeg)) return;  // texts too long for a segment
  const Reference reference = reference_decode(jpeg);
  expect(reference.ok && !reference.warnings, "a file with any Exif record decodes");
  const ExifPtr again = read_exif(jpeg);
  expect(again != nullptr, "a written Exif block can be read");
  expect_same_tags(*again, exif);
}

}  // namespace

void fuzz(Choices& choices, const Bytes& file) {
  if (file.empty()) return;
  const InputKind kind = choices.one_in(8) ? choices.one_of(kInputKinds) : InputKind::kStream;
  note("input kind %d", static_cast<int>(kind));
  const Answers answers = ask(file, InputKind::kMemory), others = ask(file, kind);
  expect(std::memcmp(&answers, &others, sizeof answers) == 0, "every input gives the same answers");
  expect(answers.end <= file.size(), "a picture ends inside its file");
  ask_through_handle(file, answers);
  // One in four reads the bare segment, the rest the whole file through the kind picked above. A
  // null from either means that there is nothing to write back.
  const ExifPtr exif = choices.one_in(4) ? read_first_app1(file) : read_exif(file, kind);
  if (exif) write_back(*exif);
}

}  // namespace xjpeg::testing
