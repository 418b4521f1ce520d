/*
 * Builds the JPEG files for tests with libjpeg. make_jpeg() draws a picture if none is given and
 * encodes it once, or, when the scans need different restart intervals, once for each interval and
 * then splices the scans. with_dc_terms() instead edits the coefficients of a finished file. Every
 * libjpeg call sequence runs inside LibjpegErrors::attempt(), and the results are copied from
 * libjpeg's malloc'ed buffer into Bytes.
 */
#include "support/jpeg_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <span>

#include "support/libjpeg_errors.h"
#include "support/require.h"

namespace xjpeg::testing {
namespace {

constexpr uint8_t kSos = 0xDA;
constexpr uint8_t kDri = 0xDD;

struct ColorSpaces {
  int channels;
  J_COLOR_SPACE picture;
  J_COLOR_SPACE file;
};

// The value of the color is the index, so the rows must keep the order of the enum. `channels`
// counts those of the picture handed to the encoder.
ColorSpaces spaces_of(FixtureColor color) {
  constexpr ColorSpaces kSpaces[] = {{1, JCS_GRAYSCALE, JCS_GRAYSCALE},
                                     {3, JCS_RGB, JCS_YCbCr},
                                     {3, JCS_RGB, JCS_RGB},
                                     {4, JCS_CMYK, JCS_CMYK},
                                     {4, JCS_CMYK, JCS_YCCK}};
  return kSpaces[static_cast<int>(color)];
}

std::vector<jpeg_scan_info> to_scan_info(const ScanScript& script) {
  std::vector<jpeg_scan_info> infos;
  for (const FixtureScan& scan : script) {
    require(scan.components.size() <= MAX_COMPS_IN_SCAN, "too many components in a scan");
    const int count = static_cast<int>(scan.components.size());
    infos.push_back({count, {}, scan.ss, scan.se, scan.ah, scan.al});
    std::ranges::copy(scan.components, infos.back().component_index);
  }
  return infos;
}

// The order matters: jpeg_set_defaults() needs the input color space, and jpeg_set_colorspace()
// resets ids, sampling factors and header markers, so the options for these must come after both.
void describe_frame(jpeg_compress_struct& info, const Picture& picture,
                    const JpegOptions& options) {
  const ColorSpaces spaces = spaces_of(options.color);
  info.image_width = picture.width;
  info.image_height = picture.height;
  info.input_components = picture.channels;
  info.in_color_space = spaces.picture;
  jpeg_set_defaults(&info);
  jpeg_set_colorspace(&info, spaces.file);
  jpeg_set_quality(&info, options.quality, /*force_baseline=*/TRUE);
  for (size_t c = 0; c < static_cast<size_t>(info.num_components); ++c) {
    info.comp_info[c].h_samp_factor = options.sampling[c].h;
    info.comp_info[c].v_samp_factor = options.sampling[c].v;
    // Components beyond the end of the list keep the ids that libjpeg gave them.
    if (c < options.component_ids.size()) info.comp_info[c].component_id = options.component_ids[c];
  }
  if (!options.color_marker) info.write_JFIF_header = info.write_Adobe_marker = FALSE;
  info.optimize_coding = options.optimize;
  info.restart_interval = options.restart_interval;
  // When this is not 0, libjpeg derives the interval from it and overrides the one set above.
  info.restart_in_rows = options.restart_rows;
}

Bytes compress(const Picture& picture, const JpegOptions& options) {
  // `info` keeps a pointer into this vector, so it must live until the file is finished.
  const std::vector<jpeg_scan_info> scans = to_scan_info(options.scans);
  LibjpegErrors errors;
  jpeg_compress_struct info{};
  info.err = &errors;
  unsigned char* data = nullptr;
  unsigned long size = 0;
  const bool ok = errors.attempt([&] {
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &data, &size);
    describe_frame(info, picture, options);
    // An explicit script wins over `progressive`.
    if (!scans.empty()) {
      info.scan_info = scans.data();
      info.num_scans = static_cast<int>(scans.size());
    } else if (options.progressive) {
      jpeg_simple_progression(&info);
    }
    jpeg_start_compress(&info, TRUE);
    // libjpeg takes extra markers only between the start of compression and the first scanline.
    for (const FixtureSegment& segment : options.segments) {
      jpeg_write_marker(&info, segment.marker, segment.payload.data(), segment.payload.size());
    }
    for (int y = 0; y < picture.height; ++y) {
      auto* row = const_cast<uint8_t*>(picture.at(0, y));
      jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
  });
  require(ok, errors.message());
  jpeg_destroy_compress(&info);
  Bytes file(data, data + size);
  std::free(data);
  return file;
}

// Cuts a file after the data of each scan, leaving out its EOI.
std::vector<Bytes> split_after_scans(const Bytes& file) {
  // Within scan data, 0xFF 0x00 is a stuffed data byte and the restart markers 0xD0 to 0xD7 belong
  // to the scan. Masking the low three bits maps all eight to RST0: 0xD5 becomes 0xD0.
  const auto ends_scan = [&](size_t at) {
    return file[at] == 0xFF && file[at + 1] != 0 && (file[at + 1] & ~7) != JPEG_RST0;
  };
  std::vector<Bytes> pieces;
  // `at` stands on a marker at the top of each turn, first just after the SOI. `start` is 0, so
  // the first piece keeps the SOI and all headers; later pieces begin with the tables before their
  // scan. The file must be well formed, as no bounds are checked.
  for (size_t start = 0, at = 2; file[at + 1] != JPEG_EOI;) {
    const uint8_t marker = file[at + 1];
    // The length field counts its own two bytes but not the marker: a DRI with length 4 takes 6
    // bytes.
    at += 2 + (file[at + 2] << 8 | file[at + 3]);
    if (marker != kSos) continue;
    while (!ends_scan(at)) ++at;
    pieces.emplace_back(file.data() + start, file.data() + at);
    start = at;
  }
  return pieces;
}

// The encoder keeps one interval for a whole file, so each scan is taken from a file of its own.
Bytes splice_restart_intervals(const Picture& picture, JpegOptions options) {
  const std::vector<int>& intervals = options.scan_restart_intervals;
  std::vector<std::vector<Bytes>> variants;
  // A row count would override the intervals set in the loop.
  options.restart_rows = 0;
  for (int interval : intervals) {
    options.restart_interval = interval;
    variants.push_back(split_after_scans(compress(picture, options)));
  }
  Bytes file;
  const auto append = [&](const Bytes& more) { file.insert(file.end(), more.begin(), more.end()); };
  // The variants differ only in their interval, so they have the same number of scans. With
  // intervals {3, 0, 7}, scan 4 is taken from variant 4 % 3 = 1 and has no restarts.
  for (size_t scan = 0; scan < variants[0].size(); ++scan) {
    const size_t turn = scan % intervals.size();
    const auto high = static_cast<uint8_t>(intervals[turn] >> 8);
    const auto low = static_cast<uint8_t>(intervals[turn]);
    // The encoder writes a DRI only when the interval changes, thus just before the first scan of
    // a variant. Later scans need one here, and a 0 turns restarts off again. An interval of 300
    // is written as the bytes 1 and 44.
    if (scan > 0) append({0xFF, kDri, 0, 4, high, low});
    append(variants[turn][scan]);
  }
  append({0xFF, JPEG_EOI});
  return file;
}

}  // namespace

ScanScript separate_dc_script(int components) {
  // Each row is ss, se, ah, al. Every refinement's ah equals the al sent before for that band, and
  // the last passes end at 0, so no bit is lost. An AC coefficient of 13 is sent as 13 >> 2 = 3,
  // then its bits 0 and 1. Three components make 18 scans.
  constexpr int kPasses[][4] = {{0, 0, 0, 1},  {1, 5, 0, 2}, {6, 63, 0, 2},
                                {1, 63, 2, 1}, {0, 0, 1, 0}, {1, 63, 1, 0}};
  ScanScript script;
  for (const auto& [ss, se, ah, al] : kPasses) {
    for (int c = 0; c < components; ++c) script.push_back({{c}, ss, se, ah, al});
  }
  return script;
}

// A scan of one component is not interleaved: its MCU is a single block, whatever the sampling, so
// restart intervals count blocks.
ScanScript scan_per_component_script(int components) {
  ScanScript script;
  for (int c = 0; c < components; ++c) script.push_back({{c}});
  return script;
}

Bytes make_jpeg(const JpegOptions& options) {
  const int channels = spaces_of(options.color).channels;
  return make_jpeg(make_photo(options.width, options.height, channels, options.seed), options);
}

Bytes make_jpeg(const Picture& picture, const JpegOptions& options) {
  return options.scan_restart_intervals.empty() ? compress(picture, options)
                                                : splice_restart_intervals(picture, options);
}

// The coefficients are copied without a new DCT or quantization, so all but the given terms
// survive exactly. `row` and `col` count blocks of the first component, and `value` is in
// quantized units.
Bytes with_dc_terms(const Bytes& jpeg, std::span<const DcTerm> terms) {
  LibjpegErrors errors;
  jpeg_decompress_struct in{};
  jpeg_compress_struct out{};
  unsigned char* data = nullptr;
  unsigned long size = 0;
  in.err = out.err = &errors;
  const bool ok = errors.attempt([&] {
    jpeg_create_decompress(&in);
    jpeg_create_compress(&out);
    jpeg_mem_src(&in, jpeg.data(), jpeg.size());
    jpeg_read_header(&in, TRUE);
    jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&in);
    for (const DcTerm& term : terms) {
      // The final TRUE asks for write access; without it libjpeg need not keep the change.
      JBLOCKARRAY rows = in.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&in),
                                                    coefficients[0], term.row, 1, TRUE);
      rows[0][term.col][0] = static_cast<JCOEF>(term.value);
    }
    // This carries over size, sampling and quantization tables, and must come before the
    // coefficients are written.
    jpeg_copy_critical_parameters(&in, &out);
    jpeg_mem_dest(&out, &data, &size);
    jpeg_write_coefficients(&out, coefficients);
    jpeg_finish_compress(&out);
    // The coefficient arrays belong to `in`, so it is finished only after the output is complete.
    jpeg_finish_decompress(&in);
  });
  require(ok, errors.message());
  jpeg_destroy_compress(&out);
  jpeg_destroy_decompress(&in);
  Bytes file(data, data + size);
  std::free(data);
  return file;
}

}  // namespace xjpeg::testing
