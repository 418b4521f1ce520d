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

  const std::string& name() const { return name_; }
  const Bytes& jpeg() const { return jpeg_; }
  const Picture& rgba() const { return rgba_; }
  int width() const { return rgba_.width; }
  int height() const { return rgba_.height; }

  // The same picture as another kind of file, say progressive or with restart markers.
  Bytes reencode(const testing::JpegOptions& options) const;

 private:
  Photo(std::string name, Bytes jpeg);

  std::string name_;
  Bytes jpeg_;
  Picture rgba_;
};

// Does the work once and tells whether it succeeded.
using Work = std::function<bool()>;

// The measurement of one row.
class Race {
 public:
  // Runs the two in turn, so that a busy machine slows both, and keeps the best time of each.
  void run(const Work& ours, std::string peer_name, const Work& peer);
  void run(const Work& ours) { run(ours, "", nullptr); }

  // What the table shows. A case that never runs its race is left out.
  double our_seconds = 0;
  double peer_seconds = 0;
  bool failed = false;
  std::string peer_label;
  std::string note;  // for the case to fill, if it has more to say
};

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
