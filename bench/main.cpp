// Runs the registered cases and prints their table, in Markdown.
#include <cstdio>
#include <string_view>

#include "bench.h"

namespace xjpeg::bench {
namespace {

constexpr int kDefaultWidth = 4000;
constexpr int kDefaultHeight = 3000;

std::string figure(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return value > 0 ? text : "";
}

std::string milliseconds(double seconds) { return figure(seconds * 1000, seconds < 1e-3 ? 3 : 2); }

void print_row(const std::string& work, const std::string& ours = "", const std::string& peer = "",
               const std::string& ratio = "", const std::string& remarks = "") {
  std::printf("| %-56s | %8s | %8s | %5s | %s |\n", work.c_str(), ours.c_str(), peer.c_str(),
              ratio.c_str(), remarks.c_str());
  std::fflush(stdout);
}

bool report(const Case& row, const Race& race) {
  const char* comma = race.peer_label.empty() || race.note.empty() ? "" : ", ";
  const std::string remarks = race.peer_label + comma + race.note;
  if (race.failed) {
    print_row(row.name, "FAILED", "", "", remarks);
  } else if (race.our_seconds > 0) {
    const double ratio = race.peer_seconds > 0 ? race.our_seconds / race.peer_seconds : 0;
    print_row(row.name, milliseconds(race.our_seconds), milliseconds(race.peer_seconds),
              figure(ratio, 2), remarks);
  }
  return !race.failed;
}

bool run_on(const Photo& photo, const std::vector<Case>& cases) {
  print_row("**" + photo.name() + ", " + std::to_string(photo.width()) + "x" +
            std::to_string(photo.height()) + ", " + figure(photo.jpeg().size() / 1e6, 2) + " MB**");
  bool ok = true;
  for (const Case& row : cases) {
    Race race;
    row.per_photo(photo, race);
    ok &= report(row, race);
  }
  return ok;
}

bool run_on_photos(const std::vector<std::string>& paths, const std::vector<Case>& cases) {
  if (cases.empty()) return true;
  if (paths.empty()) return run_on(Photo::generate(kDefaultWidth, kDefaultHeight), cases);
  bool ok = true;
  for (const std::string& path : paths) {
    const std::optional<Photo> photo = Photo::load(path);
    if (!photo) std::fprintf(stderr, "%s is not a readable grey or colour JPEG\n", path.c_str());
    ok &= photo && run_on(*photo, cases);
  }
  return ok;
}

bool run_standalone(const std::vector<Case>& cases) {
  if (!cases.empty()) print_row("**Other inputs**");
  bool ok = true;
  for (const Case& row : cases) {
    Race race;
    row.standalone(race);
    ok &= report(row, race);
  }
  return ok;
}

bool run(std::string_view only, const std::vector<std::string>& paths) {
  std::vector<Case> per_photo, standalone;
  for (const Case& row : Case::all()) {
    if (row.name.find(only) == std::string::npos) continue;
    (row.per_photo ? per_photo : standalone).push_back(row);
  }
  print_row("Work", "Ours, ms", "Peer, ms", "Ratio", "Peer and notes");
  print_row(std::string(56, '-'), "-------:", "-------:", "----:", "---");
  const bool photos_ok = run_on_photos(paths, per_photo);
  return run_standalone(standalone) && photos_ok;
}

}  // namespace
}  // namespace xjpeg::bench

int main(int argc, char** argv) {
  std::string_view only;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else if (argument.starts_with('-')) {
      std::fprintf(stderr, "usage: %s [--only TEXT] [PHOTO.jpg...]\n", argv[0]);
      return 2;
    } else {
      paths.emplace_back(argument);
    }
  }
  return xjpeg::bench::run(only, paths) ? 0 : 1;
}
