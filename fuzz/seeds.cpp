// Writes the inputs that fuzzing starts from: files of every kind, each with several sets of
// choices, sound and damaged. Every run writes the same ones.
//
// Usage: fuzz_seeds OUTPUT_FOLDER [FOLDER_OF_MORE_FILES]
#include <filesystem>
#include <fstream>

#include "harness.h"
#include "support/decoding.h"
#include "support/jpeg_surgery.h"
#include "support/require.h"
#include "support/segment_builder.h"

namespace xjpeg::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kInputsPerMadeFile = 24;
constexpr int kInputsPerGivenFile = 4;
// Counts the choice bytes too, so 24480 bytes are left for the file.
constexpr size_t kLongestInput = 24 << 10;  // more than one window of the reader

// Nearly flat, so that even a large picture makes a short file.
Bytes plain_jpeg(Size size, JpegOptions options) {
  // Takes the options by value and overrides quality and optimize, whatever the caller set. The
  // background is zeros, with eight rows of a photo from the middle down, so the height must be at
  // least 15 for them to fit.
  constexpr int kChannels = 3, kBusyRows = 8;
  Picture picture{size.width, size.height, kChannels,
                  Bytes(size_t{1} * size.width * size.height * kChannels)};
  std::ranges::copy(make_photo(size.width, kBusyRows).pixels, picture.at(0, size.height / 2));
  options.quality = 30;
  options.optimize = true;
  return make_jpeg(picture, options);
}

// Builds the inner directories first, because the main one stores their offsets. Either byte order
// gives the same tags except for the orientation.
Bytes full_tiff_block(bool little_endian, const Bytes& thumbnail) {
  TiffBuilder tiff(little_endian);
  // Rationals are pairs of numerator and denominator, so `angle` is 50 degrees, 3 minutes and 4.1
  // seconds.
  const std::vector<uint32_t> ratio{72, 1}, angle{50, 1, 3, 1, 41, 10};
  // The thumbnail's directory, with the thumbnail's offset in tag 513 and its length in 514. It is
  // reached by two ways below: as a sub-directory through tag 330 and as the next directory after
  // the main one.
  const uint32_t ifd1 =
      tiff.add_ifd({tiff.shorts(256, {16}), tiff.shorts(257, {8}), tiff.shorts(259, {6}),
                    tiff.rationals(282, ratio), tiff.one_long(513, tiff.add(thumbnail)),
                    tiff.one_long(514, thumbnail.size())});
  const uint32_t exposure =
      tiff.add_ifd({tiff.rationals(33434, {1, 60}), tiff.shorts(34855, {100, 200, 400}),
                    tiff.raw(36864, 7, bytes_of("0220")), tiff.text(36867, "2001:02:03 04:05:06"),
                    tiff.rationals(37380, {1, 3}, 10), tiff.one_long(40962, 24)});
  const uint32_t gps =
      tiff.add_ifd({tiff.raw(0, 1, {2, 2, 0, 0}), tiff.text(1, "N"), tiff.rationals(2, angle),
                    tiff.text(3, "E"), tiff.rationals(4, angle), tiff.raw(5, 1, {1}),
                    tiff.rationals(6, ratio), tiff.rationals(7, angle), tiff.text(18, "WGS-84"),
                    tiff.raw(27, 7, bytes_of("ASCII\0\0\0GPS")), tiff.text(29, "2001:02:03")});
  // "M" with its terminator fits in the entry's own four bytes, while "Maker" has to be stored
  // elsewhere. Orientations 6 and 8 are both quarter turns, in opposite directions.
  return tiff.finish(
      {tiff.shorts(258, {8, 8, 8}), tiff.text(271, "Maker"), tiff.text(272, "M"),
       tiff.shorts(274, {little_endian ? 6u : 8u}), tiff.rationals(282, ratio),
       tiff.one_long(330, ifd1), tiff.one_long(34665, exposure), tiff.one_long(34853, gps)},
      ifd1);
}

std::vector<Bytes> files_with_metadata() {
  const Bytes thumbnail = make_jpeg({.width = 16, .height = 8, .optimize = true});
  // Puts 28 bytes before the thumbnail: three numbers of 4 bytes, 8 zeros, the thumbnail's length
  // in 4 and 4 more zeros.
  const Bytes resource = number(1, 4) + number(16, 4) + number(8, 4) + Bytes(8) +
                         number(thumbnail.size(), 4) + Bytes(4) + thumbnail;
  // The first entry is a bare TIFF block with no JPEG around it; the others carry their metadata
  // in segments of a JPEG.
  return {
      full_tiff_block(true, thumbnail),
      jpeg_with({exif_segment(full_tiff_block(true, thumbnail))}),
      jpeg_with({exif_segment(full_tiff_block(false, thumbnail))}),
      jpeg_with({{0xE0, bytes_of("JFIF\0\1\2\0\0\1\0\1\1\1rgb")},
                 {0xE0, bytes_of("JFXX\0\x13\1\1rgb")},
                 {0xE0, bytes_of("JFXX\0\x10") + thumbnail}}),
      jpeg_with({{0xED, bytes_of("Photoshop 3.0\0008BIM\4\x0C\0\0") + number(resource.size(), 4) +
                            resource}}),
  };
}

// As large a frame as the header check lets through, over the data of 64 x 64 pixels, with an odd
// restart interval: what a region map may cost for a small file.
Bytes large_frame_over_small_data() {
  constexpr uint16_t kSide = 15000;
  Bytes jpeg = make_jpeg({.width = 64, .height = 64, .restart_interval = 7, .progressive = true});
  const size_t frame = find_markers(jpeg, 0xC2).at(0);
  // Skips the marker, the length and the precision, 2 + 2 + 1 bytes, and overwrites the height and
  // width. The data after the header stays as it was.
  std::ranges::copy(number(kSide, 2) + number(kSide, 2), &jpeg[frame + 5]);
  return jpeg;
}

// The order matters: a file added in the middle shifts the number, and so the choices, of every
// seed after it.
std::vector<Bytes> make_files() {
  std::vector<Bytes> files = files_with_metadata();
  // Two columns of a region map, and room for resume points.
  for (const Size size : {Size{283, 21}, Size{27, 139}}) {
    for (FileKind& kind : file_kinds(size)) {
      // Caps the quality to keep the files short, but leaves a lower one alone.
      kind.options.quality = std::min(kind.options.quality, 60);
      files.push_back(make_jpeg(kind.options));
    }
  }
  // Large enough for the threads, and for the modes of the two-step decode.
  files.push_back(plain_jpeg({520, 650}, {.sampling = k420}));
  // Rounded up to 16 this is 528 x 656, or 346368 pixels, which stays below the parallel target's
  // limit of 620000.
  files.push_back(plain_jpeg({520, 650}, {.sampling = k422, .restart_interval = 11}));
  for (const Sampling& sampling : {k420, k422, k444, k440}) {
    // Rounded up to 16 this is 1040 x 1040, or 1081600 pixels, just inside kLargeFramePixels.
    files.push_back(plain_jpeg({1030, 1025}, {.sampling = sampling}));
  }
  files.push_back(plain_jpeg({1030, 1025}, {.sampling = k420, .progressive = true}));
  files.push_back(large_frame_over_small_data());
  return files;
}

// Needs at least two bytes. `at` stops at the last but one, so that the marker case can write a
// pair.
void damage(Bytes& file, Random& random) {
  const int at = random.between(0, static_cast<int>(file.size()) - 2);
  switch (random.between(0, 3)) {
    case 0:
      // Keeps at least one byte and drops at least one.
      return file.resize(at + 1);
    case 1:
      file[at] = 0xFF;
      // Plants a restart marker, a start of image or an end of image.
      file[at + 1] = random.between(0xD0, 0xD9);
      return;
    // Covers two of the four draws, so half of the damage is a single changed byte. The new value
    // may equal the old one.
    default:
      file[at] = random.between(0, 255);
  }
}

// Numbers the seeds across all calls of add(). One writer must serve the whole run, since a second
// on the same folder would start again at 1 and overwrite files.
class SeedWriter {
 public:
  explicit SeedWriter(fs::path folder) : folder_(std::move(folder)) {
    fs::create_directories(folder_);
  }

  void add(const Bytes& sound, int inputs) {
    for (int i = 0; i < inputs; ++i) {
      Bytes file = sound;
      // Every second input is damaged, beginning with the second, and always on a fresh copy.
      // Files under two bytes stay sound.
      if (i % 2 && file.size() >= 2) damage(file, random_);
      // The new count seeds the choice bytes and then names the file, so each seed gets choices of
      // its own. They go in front, where the targets expect them.
      Bytes input = make_noise(kChoiceBytes, ++count_) + file;
      input.resize(std::min(input.size(), kLongestInput));
      std::ofstream out(folder_ / std::to_string(count_), std::ios::binary);
      require(out.write(reinterpret_cast<const char*>(input.data()), std::ssize(input)).good(),
              "cannot write a seed");
    }
  }

 private:
  fs::path folder_;
  // Moves on with each damaged input, so the damage to a file depends on those added before it.
  Random random_;
  uint32_t count_ = 0;
};

}  // namespace
}  // namespace xjpeg::testing

int main(int argc, char** argv) {
  using namespace xjpeg::testing;
  require(argc == 2 || argc == 3, "usage: fuzz_seeds OUTPUT_FOLDER [FOLDER_OF_MORE_FILES]");
  SeedWriter writer(argv[1]);
  // Made files go first, so their numbers and contents are the same with or without a second
  // folder.
  for (const Bytes& file : make_files()) writer.add(file, kInputsPerMadeFile);
  if (argc == 2) return 0;
  for (const auto& entry : fs::recursive_directory_iterator(argv[2])) {
    if (entry.is_regular_file()) writer.add(read_file(entry.path()), kInputsPerGivenFile);
  }
}
