// The numbers of T.81 that reading and writing share.
#pragma once

#include <cstdint>

namespace xjpeg {

inline constexpr uint8_t kSamplePrecision = 8;  // in bits; the only one that the library knows
inline constexpr int kMaxCodeLength = 16;       // of a Huffman code, in bits
inline constexpr int kRestartNumbers = 8;       // restart markers count modulo this

// Table B.1.
namespace marker {

inline constexpr uint8_t kPrefix = 0xFF;  // begins every marker; also the fill byte
inline constexpr uint8_t kSof0 = 0xC0;    // baseline frame
inline constexpr uint8_t kSof1 = 0xC1;    // extended sequential frame
inline constexpr uint8_t kSof2 = 0xC2;    // progressive frame
inline constexpr uint8_t kDht = 0xC4;
inline constexpr uint8_t kRst0 = 0xD0;
inline constexpr uint8_t kRst7 = 0xD7;
inline constexpr uint8_t kSoi = 0xD8;
inline constexpr uint8_t kEoi = 0xD9;
inline constexpr uint8_t kSos = 0xDA;
inline constexpr uint8_t kDqt = 0xDB;
inline constexpr uint8_t kDnl = 0xDC;
inline constexpr uint8_t kDri = 0xDD;
inline constexpr uint8_t kApp0 = 0xE0;   // JFIF, JFXX
inline constexpr uint8_t kApp1 = 0xE1;   // Exif
inline constexpr uint8_t kApp13 = 0xED;  // Photoshop
inline constexpr uint8_t kApp14 = 0xEE;  // Adobe
inline constexpr uint8_t kApp15 = 0xEF;
inline constexpr uint8_t kCom = 0xFE;

// The two bytes of a marker as one big-endian number.
constexpr uint16_t with_prefix(uint8_t code) { return kPrefix << 8 | code; }

}  // namespace marker
}  // namespace xjpeg
