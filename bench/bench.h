// The benchmark's harness. A case is a row of the table, and registers itself:
//
//   const Case kDecode("decode to RGBA", [](const Photo& photo, Race& race) {
//     Bytes pixels(photo.rgba().pixels.size());  // set-up is not timed
//     race.run([&] { return ours(photo.jpeg(), pixels); },
//              "TurboJPEG", [&] { return theirs(photo.jpeg(), pixels); });
//   });
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/jpeg_fixture.h"
#include "support/picture.h"

namespace xjpeg::bench {

using testing::Bytes;
using testing::Picture;

// An input of the benchmark: a JPEG file and its pixels.
class Photo {
 public:
  // A generated picture, baseline 4:2:0 at quality 90.
  static Photo generate(int width, int height);
  static std::optional<Photo> load(const std::string& path);
  // A cut of about 3 megapixels from the photo's centre, re-encoded as one of these kinds of file,
  // so that each path is seen on a picture of a common size and kind.
  static std::optional<Photo> cut(const std::string& path, const std::string& kind);
  static std::vector<std::string> kinds_of_cut();

  const std::string& name() const { return name_; }
  // What gives this photo to the benchmark's command line.
  const std::vector<std::string>& arguments() const { return arguments_; }
  const Bytes& jpeg() const { return jpeg_; }
  const Picture& rgba() const { return rgba_; }
  int width() const { return rgba_.width; }
  int height() const { return rgba_.height; }

  // The same picture as another kind of file, say progressive or with restart markers.
  Bytes reencode(const testing::JpegOptions& options) const;

 private:
  Photo(std::string name, std::vector<std::string> arguments, Bytes jpeg);

  std::string name_;
  std::vector<std::string> arguments_;
  Bytes jpeg_;
  Picture rgba_;
};

// Does the work once and tells whether it succeeded.
using Work = std::function<bool()>;

// How the rows are measured. By default each race is timed here. For another processor, this
// program counts instead: it runs the other build's benchmark under qemu through `launcher`, once
// with one call of a side's work and once with `calls`, and takes the difference (counting.cpp).
struct Measurement {
  std::string launcher;    // counts when set
  bool functions = false;  // and shows where the instructions go
  int calls = 3;           // in the longer run; in the run under qemu, the calls to make
  std::string side;        // set in the run under qemu: "ours" or "peer"
};
Measurement& measurement();

// What a run under qemu needs to find its row: the case and the photo's arguments.
struct Subject {
  std::string case_name;
  std::vector<std::string> photo_arguments;
};

// The instructions of one call of a side's work, with the functions that take the most.
struct Count {
  double instructions = 0;
  std::vector<std::pair<double, std::string>> functions;
};

// The measurement of one row.
class Race {
 public:
  explicit Race(const Subject* row = nullptr) : subject(row) {}

  // Runs the two in turn, so that a busy machine slows both, and keeps the best time of each.
  // Only the row's own race counts instructions; a race without a subject is then left out.
  void run(const Work& ours, std::string peer_name, const Work& peer);
  void run(const Work& ours) { run(ours, "", nullptr); }

  // What the table shows. A case that never runs its race is left out.
  double our_seconds = 0;
  double our_cpu_seconds = 0;  // summed over our threads
  double peer_seconds = 0;
  Count our_count, peer_count;  // instead, when counting
  bool failed = false;
  std::string peer_label;
  std::string note;  // for the case to fill, if it has more to say
  const Subject* subject;
};

// Counts the sides of `race` under qemu, and the peer's only if it has one.
void count_under_qemu(Race& race, bool with_peer);

struct Case {
  using PerPhoto = std::function<void(const Photo&, Race&)>;
  using Standalone = std::function<void(Race&)>;  // makes its own input, and runs once

  Case(std::string case_name, PerPhoto body);
  Case(std::string case_name, Standalone body);

  // In the order of their definitions.
  static std::vector<Case>& all();

  std::string name;
  PerPhoto per_photo;
  Standalone standalone;
};

}  // namespace xjpeg::bench
