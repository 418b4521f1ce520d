/*
 * Makes the benchmark's inputs and measures its rows. A photo is loaded, cut or generated as JPEG
 * bytes, and the reference decoder turns these into the pixels that give its size. Cases add
 * themselves to one shared list as they are constructed, and a case's body hands its work to a
 * Race. By the shared Measurement, the race repeats one side's calls, counts instructions under
 * qemu or times the sides in turn, so the settings must be in place before a race runs.
 */
#include "bench.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <utility>

#include "support/files.h"
#include "support/reference_decoder.h"

namespace xjpeg::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Quick work gets more rounds, and so more chances of an undisturbed one.
constexpr int kMinRounds = 7;
constexpr auto kMinDuration = std::chrono::milliseconds(500);

// The processor time of every thread of this program so far.
double cpu_seconds() {
  timespec time{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
  return time.tv_sec + time.tv_nsec * 1e-9;
}

void keep_least(double& best, double seconds) {
  if (best == 0 || seconds < best) best = seconds;
}

// Each clock keeps its own minimum, so the two results may come from different rounds. A failed
// call is timed too, and the caller must look at the returned value.
bool improve(double& best_seconds, double& best_cpu_seconds, const Work& work) {
  const Clock::time_point start = Clock::now();
  const double cpu_start = cpu_seconds();
  const bool ok = work();
  keep_least(best_cpu_seconds, cpu_seconds() - cpu_start);
  keep_least(best_seconds, std::chrono::duration<double>(Clock::now() - start).count());
  return ok;
}

// Under qemu, makes the calls of one side and nothing else, so that the counts differ by them
// alone.
bool repeat(const Work& work, int calls) {
  // Stops at the first failure.
  bool ok = true;
  for (int call = 0; ok && call < calls; ++call) ok = work();
  return ok;
}

constexpr int kCutWidth = 2048;
constexpr int kCutHeight = 1536;

struct KindOfCut {
  const char* name;  // as --variant takes it
  const char* description;
  testing::JpegOptions options;
  bool whole = false;  // the whole photo re-encoded, in place of its centre
};

// The kinds of file that phones and cameras save, and those that publishers make of them.
const KindOfCut kKindsOfCut[] = {
    {"baseline", "baseline", {.sampling = testing::k420}},
    {"restarts", "restart every MCU", {.sampling = testing::k420, .restart_interval = 1}},
    {"420q90", "4:2:0 quality 90", {.sampling = testing::k420, .quality = 90}},
    {"422q95", "4:2:2 quality 95", {.sampling = testing::k422, .quality = 95}},
    {"444q98", "4:4:4 quality 98", {.sampling = testing::k444, .quality = 98}},
    {"progressive", "progressive", {.sampling = testing::k420, .progressive = true}},
    {"whole-420q90", "4:2:0 quality 90", {.sampling = testing::k420, .quality = 90}, true},
    {"whole-progressive-422",
     "progressive 4:2:2",
     {.sampling = testing::k422, .progressive = true},
     true},
};

// A picture smaller than the cut in one direction keeps its full extent there. From 4000x3000, a
// cut of 2048x1536 starts at left 976 and top 732.
testing::Picture centre_of(const testing::Picture& picture, int width, int height) {
  testing::Picture centre{
      std::min(width, picture.width), std::min(height, picture.height), picture.channels, {}};
  const int left = (picture.width - centre.width) / 2, top = (picture.height - centre.height) / 2;
  for (int y = 0; y < centre.height; ++y) {
    const uint8_t* row = picture.at(left, top + y);
    centre.pixels.insert(centre.pixels.end(), row, row + centre.row_bytes());
  }
  return centre;
}

}  // namespace

// The pixels are decoded from the member jpeg_, as the parameter has been moved from by then. This
// relies on jpeg_ being declared before rgba_ in the class.
Photo::Photo(std::string name, std::vector<std::string> arguments, Bytes jpeg)
    : name_(std::move(name)),
      arguments_(std::move(arguments)),
      jpeg_(std::move(jpeg)),
      rgba_(testing::reference_decode(jpeg_)) {}

Photo Photo::generate(int width, int height) {
  return {"generated",
          {},
          testing::make_jpeg({.width = width, .height = height, .sampling = testing::k420})};
}

std::optional<Photo> Photo::load(const std::string& path) {
  Photo photo(std::filesystem::path(path).filename(), {path}, testing::read_file(path));
  if (photo.rgba_.pixels.empty()) return std::nullopt;
  return photo;
}

std::optional<Photo> Photo::cut(const std::string& path, const std::string& kind) {
  // The name is compared with a std::string, so by its characters and not by its address. An
  // unknown kind gives the end of the table, which must not be dereferenced.
  const auto* chosen = std::ranges::find(kKindsOfCut, kind, &KindOfCut::name);
  const testing::Reference whole =
      testing::reference_decode(testing::read_file(path), {testing::ReferenceOutput::kRgb});
  if (chosen == std::end(kKindsOfCut) || !whole.ok) return std::nullopt;
  const std::string name = std::filesystem::path(path).filename().string() +
                           (chosen->whole ? ", re-encoded, " : ", cut, ") + chosen->description;
  // The arguments let the run under qemu make the same cut from the same file. The cast gives both
  // branches of the choice the type Picture.
  return Photo(name, {"--variant", kind, path},
               testing::make_jpeg(chosen->whole ? static_cast<const testing::Picture&>(whole)
                                                : centre_of(whole, kCutWidth, kCutHeight),
                                  chosen->options));
}

std::vector<std::string> Photo::kinds_of_cut() {
  std::vector<std::string> names;
  for (const KindOfCut& kind : kKindsOfCut) names.emplace_back(kind.name);
  return names;
}

Bytes Photo::reencode(const testing::JpegOptions& options) const {
  const testing::Reference rgb = testing::reference_decode(jpeg_, {testing::ReferenceOutput::kRgb});
  return testing::make_jpeg(rgb, options);
}

Measurement& measurement() {
  static Measurement settings;
  return settings;
}

void Race::run(const Work& ours, std::string peer_name, const Work& peer) {
  peer_label = std::move(peer_name);
  const Measurement& how = measurement();
  // In the run under qemu only the calls matter, so no times are kept. Without a subject the work
  // is not called at all, and the race does not count as failed.
  if (!how.side.empty()) {
    failed = subject && !repeat(how.side == "peer" ? peer : ours, how.calls);
    return;
  }
  if (!how.launcher.empty()) {
    if (subject) count_under_qemu(*this, peer != nullptr);
    return;
  }
  // Both limits must be passed: rounds of 2 ms go on for about 250, while rounds of 300 ms stop
  // after 7, at 2.1 seconds.
  const Clock::time_point deadline = Clock::now() + kMinDuration;
  for (int round = 0; !failed && (round < kMinRounds || Clock::now() < deadline); ++round) {
    double peer_cpu_seconds = 0;
    // If our side fails, the peer is not run. An empty peer is skipped, and its time stays 0.
    failed = !improve(our_seconds, our_cpu_seconds, ours) ||
             (peer && !improve(peer_seconds, peer_cpu_seconds, peer));
  }
}

Case::Case(std::string case_name, PerPhoto body)
    : name(std::move(case_name)), per_photo(std::move(body)) {
  // The list holds a copy, taken once all members are set.
  all().push_back(*this);
}

Case::Case(std::string case_name, Standalone body)
    : name(std::move(case_name)), standalone(std::move(body)) {
  all().push_back(*this);
}

// The list is built on first use, so cases may register during static initialization, whichever
// source file is initialized first.
std::vector<Case>& Case::all() {
  static std::vector<Case> cases;
  return cases;
}

}  // namespace xjpeg::bench
