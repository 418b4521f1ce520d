// JPEG files of any shape, made by libjpeg-turbo's encoder:
//   make_jpeg({.width = 37, .height = 29, .sampling = k422, .restart_interval = 2})
#pragma once

#include <array>
#include <span>
#include <vector>

#include "support/picture.h"

namespace xjpeg::testing {

enum class FixtureColor { kGray, kYCbCr, kRgb, kCmyk, kYcck };

struct SamplingFactors {
  int h = 1;
  int v = 1;
};
using Sampling = std::array<SamplingFactors, 4>;  // for each component

inline constexpr Sampling k444{};
inline constexpr Sampling k422{{{2, 1}}};
inline constexpr Sampling k440{{{1, 2}}};
inline constexpr Sampling k420{{{2, 2}}};
inline constexpr Sampling k411{{{4, 1}}};

// One scan, in the terms of T.81 B.2.3. The defaults make it sequential.
struct FixtureScan {
  std::vector<int> components;  // indexes into the frame's
  int ss = 0;
  int se = 63;
  int ah = 0;
  int al = 0;
};
using ScanScript = std::vector<FixtureScan>;

// Progressive, with spectral selection and refinement, and one component in every scan.
ScanScript separate_dc_script(int components);

// Sequential, with a scan for each component.
ScanScript scan_per_component_script(int components);

struct FixtureSegment {
  int marker;     // the byte after 0xFF: APPn or COM
  Bytes payload;  // without the length
};

struct JpegOptions {
  int width = 64;
  int height = 48;
  FixtureColor color = FixtureColor::kYCbCr;
  Sampling sampling = k444;
  std::vector<int> component_ids = {};  // none: the usual ones of the colour space
  int quality = 90;
  bool optimize = false;     // Huffman tables made for the picture
  int restart_interval = 0;  // in MCUs
  int restart_rows = 0;      // in rows of MCUs; holds over restart_interval
  bool progressive = false;  // with the standard script
  ScanScript scans = {};     // holds over `progressive`, and decides the frame type
  std::vector<int> scan_restart_intervals = {};  // for each scan in turn, repeated as needed
  bool color_marker = true;                      // the JFIF or Adobe segment
  std::vector<FixtureSegment> segments = {};     // written after that one
  uint32_t seed = 1;                             // of the picture
};

// Encodes make_photo's picture. Options that libjpeg-turbo refuses abort the program.
Bytes make_jpeg(const JpegOptions& options = {});

// Encodes `picture`, at its own size. It is grey, RGB or CMYK as the colour space asks.
Bytes make_jpeg(const Picture& picture, const JpegOptions& options);

// A quantised DC term of a file's first component, at a block's column and row.
struct DcTerm {
  int col;
  int row;
  int value;
};

// The sequential `jpeg` coded again with these DC terms, and all else as it was.
Bytes with_dc_terms(const Bytes& jpeg, std::span<const DcTerm> terms);

}  // namespace xjpeg::testing
