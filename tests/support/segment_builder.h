// Builds TIFF blocks and other payloads, and puts them into small JPEG files.
#pragma once

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "support/bytes.h"
#include "support/jpeg_fixture.h"
#include "xjpeg/exif.h"

namespace xjpeg::testing {

inline Bytes operator+(Bytes left, const Bytes& right) {
  std::ranges::copy(right, std::back_inserter(left));
  return left;
}

// A literal with the zeros inside it, but without the one that ends it.
template <size_t N>
Bytes bytes_of(const char (&text)[N]) {
  return {text, text + N - 1};
}

inline Bytes number(uint32_t value, int size, bool little_endian = false) {
  Bytes bytes;
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>(value >> 8 * i));
  if (!little_endian) std::ranges::reverse(bytes);
  return bytes;
}

inline uint32_t offset_of(const Bytes& part, const Bytes& whole) {
  const auto found = std::search(whole.begin(), whole.end(), part.begin(), part.end());
  return static_cast<uint32_t>(found - whole.begin());
}

inline Bytes jpeg_with(std::vector<FixtureSegment> segments) {
  return make_jpeg({.width = 24, .height = 16, .color_marker = false, .segments = segments});
}

inline FixtureSegment exif_segment(const Bytes& block) {
  return {0xE1, bytes_of("Exif\0\0") + block};
}

struct DestroyExif {
  void operator()(ExifInfo* exif) const { DORVJ_DestroyExifInfo(exif); }
};
using ExifPtr = std::unique_ptr<ExifInfo, DestroyExif>;

// Appends data and directories in the order of the calls, so that what is pointed to comes first.
// Tags and types stay plain numbers in the tests, to check the library's names against TIFF's.
class TiffBuilder {
 public:
  struct Entry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    Bytes data;  // goes into the value field when it has four bytes or fewer
  };

  explicit TiffBuilder(bool little_endian = true)
      : little_endian_(little_endian),
        bytes_((little_endian ? bytes_of("II*\0") : bytes_of("MM\0*")) + Bytes(4)) {}

  Entry shorts(uint16_t tag, std::vector<uint32_t> values) const {
    return {tag, 3, static_cast<uint32_t>(values.size()), pack(values, 2)};
  }
  Entry one_long(uint16_t tag, uint32_t value) const { return {tag, 4, 1, pack({value}, 4)}; }
  Entry rationals(uint16_t tag, std::vector<uint32_t> words, uint16_t type = 5) const {
    return {tag, type, static_cast<uint32_t>(words.size() / 2), pack(words, 4)};
  }
  static Entry raw(uint16_t tag, uint16_t type, const Bytes& data) {
    return {tag, type, static_cast<uint32_t>(data.size()), data};
  }
  static Entry text(uint16_t tag, std::string_view value) {
    return raw(tag, 2, Bytes(value.begin(), value.end()) + Bytes{0});
  }
  Entry pointing(uint16_t tag, uint16_t type, uint32_t count, uint32_t offset) const {
    return {tag, type, count, pack({offset}, 4)};
  }

  uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }

  // Both return the offset of what they add.
  uint32_t add(const Bytes& data) {
    const uint32_t offset = size();
    bytes_ = std::move(bytes_) + data;
    return offset;
  }
  uint32_t add_ifd(const std::vector<Entry>& entries, uint32_t link = 0) {
    Bytes ifd = pack({static_cast<uint32_t>(entries.size())}, 2);
    for (const Entry& entry : entries) {
      Bytes field = entry.data.size() > 4 ? pack({add(entry.data)}, 4) : entry.data;
      field.resize(4);
      ifd = std::move(ifd) + pack({entry.tag, entry.type}, 2) + pack({entry.count}, 4) + field;
    }
    return add(ifd + pack({link}, 4));
  }

  Bytes finish(const std::vector<Entry>& ifd0, uint32_t link = 0) {
    const Bytes offset = pack({add_ifd(ifd0, link)}, 4);
    std::ranges::copy(offset, bytes_.begin() + 4);
    return bytes_;
  }

 private:
  Bytes pack(const std::vector<uint32_t>& values, int size) const {
    Bytes packed;
    for (uint32_t value : values) packed = packed + number(value, size, little_endian_);
    return packed;
  }

  bool little_endian_;
  Bytes bytes_;
};

}  // namespace xjpeg::testing
