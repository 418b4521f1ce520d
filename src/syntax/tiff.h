// The layout of the TIFF block in an Exif segment (TIFF 6.0, section 2).
#pragma once

#include <cstdint>
#include <string_view>

namespace xjpeg {

// Begins an Exif APP1 payload; a TIFF block follows.
inline constexpr std::string_view kExifIdentifier{"Exif\0\0", 6};

namespace tiff {

enum Type : uint16_t {
  kByte = 1,
  kAscii = 2,
  kShort = 3,
  kLong = 4,
  kRational = 5,
  kUndefined = 7,
  kSignedRational = 10,
};

inline constexpr uint16_t kMagic = 42;  // follows the byte order in the header
inline constexpr uint32_t kHeaderBytes = 8;
inline constexpr uint32_t kCountBytes = 2;  // a directory is a count, the entries and a link
inline constexpr uint32_t kEntryBytes = 12;
inline constexpr uint32_t kLinkBytes = 4;
inline constexpr uint32_t kValueFieldOffset = 8;  // within an entry

}  // namespace tiff
}  // namespace xjpeg
