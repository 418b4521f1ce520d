// Runs the registered cases and prints their table, in Markdown.
#include <algorithm>
#include <cstdio>
#include <string_view>

#include "bench.h"

namespace xjpeg::bench {
namespace {

constexpr int kDefaultWidth = 4000;
constexpr int kDefaultHeight = 3000;

// Zero stands for a figure that does not exist, such as the time of a case without a peer, and
// leaves its cell blank.
std::string figure(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return value > 0 ? text : "";
}

// Short times get a third decimal: 0.0005 seconds prints as 0.500, 0.0125 as 12.50.
std::string milliseconds(double seconds) { return figure(seconds * 1000, seconds < 1e-3 ? 3 : 2); }

std::string millions(double instructions) { return figure(instructions / 1e6, 2); }

bool counting() { return !measurement().launcher.empty(); }

void print_row(const std::string& work, const std::string& ours = "", const std::string& peer = "",
               const std::string& ratio = "", const std::string& remarks = "") {
  std::printf("| %-56s | %8s | %8s | %5s | %s |\n", work.c_str(), ours.c_str(), peer.c_str(),
              ratio.c_str(), remarks.c_str());
  // Shows each row as soon as its case is done, even when the output goes to a pipe or a file.
  std::fflush(stdout);
}

// A function's name without the namespaces that every name has, and without its parameters.
std::string readable(std::string name) {
  for (const std::string_view noise : {"(anonymous namespace)::", "xjpeg::"}) {
    for (size_t at; (at = name.find(noise)) != std::string::npos;) name.erase(at, noise.size());
  }
  // Has to go before the scan below, which starts only if the name ends in a closing parenthesis.
  if (name.ends_with(" const")) name.resize(name.size() - 6);
  int depth = 0;
  // Scans back from the last parenthesis to the one that opens it, because the parameters may hold
  // parentheses too: "f(void (*)(int))" becomes "f", where a search for the nearest opening one
  // would cut too late.
  for (size_t at = name.size(); name.ends_with(')') && at-- > 0;) {
    depth += name[at] == ')' ? 1 : name[at] == '(' ? -1 : 0;
    if (depth == 0) {
      name.resize(at);
      // Without this, "A::operator()(int)", cut to "A::operator()", would still end in a
      // parenthesis and lose that pair as well.
      break;
    }
  }
  return name;
}

// The functions that take the most of one side's call.
void print_functions(const char* side, const Count& count) {
  // The instructions of either side go into the first column of figures, and the ratio column
  // holds the function's share of its own side, not a comparison.
  for (const auto& [instructions, name] : count.functions) {
    print_row(std::string("  ") + side + ": " + readable(name), millions(instructions), "",
              figure(instructions / count.instructions, 2), std::string("share of ") + side);
  }
}

void report_count(const Case& row, const Race& race, const std::string& remarks) {
  const double ours = race.our_count.instructions, peer = race.peer_count.instructions;
  print_row(row.name, millions(ours), millions(peer), figure(peer > 0 ? ours / peer : 0, 2),
            remarks);
  print_functions("ours", race.our_count);
  print_functions("peer", race.peer_count);
}

// Where our side runs on several threads, the processor time that it takes in all, beside the
// wall time of the columns, and its ratio to the peer's time.
std::string cpu_note(const Race& race) {
  // One thread never takes more processor time than wall time, beyond the clocks' noise.
  constexpr double kSeveralThreads = 1.05;
  // With 10 ms of wall time, 10.4 ms of processor time adds no note, but 38 ms does. Against a
  // peer of 40 ms it ends in "0.95 of the peer's time".
  if (race.our_cpu_seconds < kSeveralThreads * race.our_seconds) return "";
  std::string note =
      "; processor time of all our threads: " + milliseconds(race.our_cpu_seconds) + " ms";
  if (race.peer_seconds > 0) {
    note += ", " + figure(race.our_cpu_seconds / race.peer_seconds, 2) + " of the peer's time";
  }
  return note;
}

bool report(const Case& row, const Race& race) {
  const char* comma = race.peer_label.empty() || race.note.empty() ? "" : ", ";
  const std::string remarks = race.peer_label + comma + race.note;
  // Failure comes first, so that figures gathered before it are not printed. Counts come before
  // times. A race with neither prints no row and passes.
  if (race.failed) {
    print_row(row.name, "FAILED", "", "", remarks);
  } else if (race.our_count.instructions > 0) {
    report_count(row, race, remarks);
  } else if (race.our_seconds > 0) {
    const double ratio = race.peer_seconds > 0 ? race.our_seconds / race.peer_seconds : 0;
    print_row(row.name, milliseconds(race.our_seconds), milliseconds(race.peer_seconds),
              figure(ratio, 2), remarks + cpu_note(race));
  }
  return !race.failed;
}

bool run_on(const Photo& photo, const std::vector<Case>& cases) {
  print_row("**" + photo.name() + ", " + std::to_string(photo.width()) + "x" +
            std::to_string(photo.height()) + ", " + figure(photo.jpeg().size() / 1e6, 2) + " MB**");
  bool ok = true;
  for (const Case& row : cases) {
    // The race holds a pointer to the subject, which therefore has to be declared first and live
    // longer.
    const Subject subject{row.name, photo.arguments()};
    Race race(&subject);
    row.per_photo(photo, race);
    // Keeps an earlier failure in the result while the remaining cases still run.
    ok &= report(row, race);
  }
  return ok;
}

// The photos at `paths`, or cuts of the `kinds` named from each.
bool run_on_photos(const std::vector<std::string>& paths, const std::vector<std::string>& kinds,
                   const std::vector<Case>& cases) {
  // Returns before any photo is loaded or generated when the selection has only standalone cases.
  if (cases.empty()) return true;
  if (paths.empty()) return run_on(Photo::generate(kDefaultWidth, kDefaultHeight), cases);
  bool ok = true;
  for (const std::string& path : paths) {
    // Without kinds, a single empty name makes the loop run once, and the photo is loaded whole.
    for (const std::string& kind : kinds.empty() ? std::vector<std::string>{""} : kinds) {
      const std::optional<Photo> photo = kind.empty() ? Photo::load(path) : Photo::cut(path, kind);
      if (!photo) std::fprintf(stderr, "%s is not a readable grey or colour JPEG\n", path.c_str());
      // A photo that cannot be read makes the result false, and the next one is still tried.
      // Testing `photo` first keeps the empty optional from being dereferenced.
      ok &= photo && run_on(*photo, cases);
    }
  }
  return ok;
}

bool run_standalone(const std::vector<Case>& cases) {
  if (!cases.empty()) print_row("**Other inputs**");
  bool ok = true;
  for (const Case& row : cases) {
    const Subject subject{row.name, {}};
    Race race(&subject);
    row.standalone(race);
    ok &= report(row, race);
  }
  return ok;
}

// The rows that --only (a part of the name) and --case (the whole name) pick, or every row.
struct Selection {
  using Name = std::pair<std::string_view, bool>;  // with whether the name is whole
  // The views point into the program's arguments, which last as long as the process.
  std::vector<Name> names;

  static bool matches(const Name& name, const Case& row) {
    // As a part, "resize RGBA" picks both "resize RGBA to 1/2" and "resize RGBA to 5/8"; as a
    // whole name it picks neither.
    return name.second ? row.name == name.first : row.name.find(name.first) != std::string::npos;
  }

  bool picks(const Case& row) const {
    return names.empty() ||
           std::ranges::any_of(names, [&](const Name& name) { return matches(name, row); });
  }

  // A name that picks no row at all, which is a mistake rather than a wish for an empty table.
  const Name* unmatched() const {
    for (const Name& name : names) {
      // Tests each name alone against all cases, so a misspelt one is found even when the others
      // pick rows.
      if (std::ranges::none_of(Case::all(), [&](const Case& row) { return matches(name, row); })) {
        return &name;
      }
    }
    return nullptr;
  }
};

bool run(const Selection& only, const std::vector<std::string>& paths,
         const std::vector<std::string>& kinds) {
  std::vector<Case> per_photo, standalone;
  for (const Case& row : Case::all()) {
    // A case without a per_photo function is taken to be standalone, so it must have that function
    // instead.
    if (only.picks(row)) (row.per_photo ? per_photo : standalone).push_back(row);
  }
  if (counting()) {
    print_row("Work", "Ours, M instructions", "Peer, M instructions", "Ratio", "Peer and notes");
  } else {
    print_row("Work", "Ours, ms", "Peer, ms", "Ratio", "Peer and notes");
  }
  // Markdown needs this line under the headings; the colons align the figures to the right.
  print_row(std::string(56, '-'), "-------:", "-------:", "----:", "---");
  // Kept in a variable so that the standalone cases run even after a photo has failed.
  const bool photos_ok = run_on_photos(paths, kinds, per_photo);
  return run_standalone(standalone) && photos_ok;
}

}  // namespace
}  // namespace xjpeg::bench

namespace {

constexpr const char* kUsage =
    "usage: %s [--help] [--only TEXT] [--case NAME] [--variants | --variant KIND] [COUNTING] "
    "[PHOTO.jpg...]\n"
    "  --only and --case pick rows by a part of their name or by all of it, and may repeat\n"
    "  --variants: in place of each photo, 2048x1536 from its centre re-encoded as each KIND:\n"
    "  baseline, restarts (in every MCU), 420q90, 422q95, 444q98 (sampling and quality),\n"
    "  progressive, and the whole photo as whole-420q90 and whole-progressive-422\n"
    "  COUNTING: --count-with LAUNCHER [--calls N] [--functions], where LAUNCHER is\n"
    "  bench/under_qemu in the build folder of another processor\n";

// Options with a value; false if the value is missing or wrong.
bool take_value(std::string_view option, const char* value, xjpeg::bench::Selection& only,
                std::vector<std::string>& kinds) {
  // These settings are shared by the whole program: counting() and main read what is stored here.
  xjpeg::bench::Measurement& how = xjpeg::bench::measurement();
  if (option == "--variant") {
    // Replaces the list, so of several --variant and --variants options the last one wins.
    kinds = {value};
    const std::vector<std::string> known = xjpeg::bench::Photo::kinds_of_cut();
    return std::ranges::find(known, kinds.front()) != known.end();
  } else if (option == "--only" || option == "--case") {
    only.names.emplace_back(value, option == "--case");
  } else if (option == "--count-with") {
    how.launcher = value;
  } else if (option == "--calls") {
    // atoi gives 0 for text that is not a number, which the test below turns away along with 0 and
    // negative values.
    how.calls = std::atoi(value);
    return how.calls >= 1;
  } else if (option == "--side") {
    how.side = value;
    return how.side == "ours" || how.side == "peer";
  } else {
    return false;
  }
  return true;
}

}  // namespace

// Exits with 0 if all that ran succeeded, 1 if a case failed or a photo could not be read, and 2
// for a mistake in the arguments, before any case has run.
int main(int argc, char** argv) {
  xjpeg::bench::Selection only;
  std::vector<std::string> paths, kinds;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      std::printf(kUsage, argv[0]);
      return 0;
    } else if (argument == "--functions") {
      xjpeg::bench::measurement().functions = true;
    } else if (argument == "--variants") {
      kinds = xjpeg::bench::Photo::kinds_of_cut();
    } else if (!argument.starts_with('-')) {
      paths.emplace_back(argument);
    } else if (i + 1 >= argc || !take_value(argument, argv[++i], only, kinds)) {
      std::fprintf(stderr, kUsage, argv[0]);
      return 2;
    }
  }
  if (const auto* name = only.unmatched()) {
    std::fprintf(stderr,
                 name->second ? "no row is named \"%.*s\"\n" : "no row's name holds \"%.*s\"\n",
                 static_cast<int>(name->first.size()), name->first.data());
    return 2;
  }
  const xjpeg::bench::Measurement& how = xjpeg::bench::measurement();
  // Checked only after all arguments are read, since --calls may come before or after
  // --count-with.
  if (!how.launcher.empty() && how.calls < 2) {
    std::fprintf(stderr, "counting needs at least 2 calls, to subtract the run with one\n");
    return 2;
  }
  return xjpeg::bench::run(only, paths, kinds) ? 0 : 1;
}
