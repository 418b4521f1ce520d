// Counting instructions for another processor. This program runs that processor's build of itself
// under qemu, through the launcher that its build folder holds, with the plugin of bench/counter.
// Each side of a race runs twice, making one call of its work and then `calls`, and everything
// but those calls (start-up, reading the photo, set-up) cancels in the difference.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "bench.h"
#include "support/files.h"

extern char** environ;

namespace xjpeg::bench {
namespace {

// The functions shown, most first, for each side of a row.
constexpr int kMaxFunctions = 15;
constexpr double kMinShare = 0.01;

// What the plugin writes at exit: the instructions, in all and by function.
struct Tally {
  bool ok = false;
  double total = 0;
  std::map<std::string, double> functions;
};

Tally read_tally(const std::string& path) {
  Tally tally;
  std::ifstream file(path);
  std::string word;
  tally.ok = file >> word >> tally.total && word == "total";
  double count;
  while (file >> count && std::getline(file >> std::ws, word)) tally.functions[word] += count;
  return tally;
}

// The plugin is built beside this program.
std::string plugin_path() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() /
         "counter/libinstruction_counter.so";
}

// One run of the other build under qemu, from its start to the plugin's tally.
class Run {
 public:
  Run(const Subject& subject, const std::string& side, int calls) {
    std::string plugin = plugin_path() + ",out=" + out_.path();
    if (measurement().functions) plugin += ",functions=on";
    std::vector<std::string> arguments = {
        measurement().launcher, plugin,   "--side",         side, "--calls",
        std::to_string(calls),  "--case", subject.case_name};
    arguments.insert(arguments.end(), subject.photo_arguments.begin(),
                     subject.photo_arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // The table of the run under qemu has nothing in it.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    started_ = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  Run(const Run&) = delete;

  Tally finish() {
    int status = 0;
    if (!started_ || waitpid(pid_, &status, 0) != pid_) return {};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    return read_tally(out_.path());
  }

 private:
  testing::TempFile out_;
  pid_t pid_ = 0;
  bool started_ = false;
};

// The instructions of one call, from runs with one call and with `calls`.
Count per_call(const Tally& one, const Tally& many, int calls) {
  Count count{(many.total - one.total) / (calls - 1), {}};
  for (const auto& [name, instructions] : many.functions) {
    const auto single = one.functions.find(name);
    const double extra = instructions - (single == one.functions.end() ? 0 : single->second);
    if (extra / (calls - 1) >= kMinShare * count.instructions) {
      count.functions.emplace_back(extra / (calls - 1), name);
    }
  }
  std::ranges::sort(count.functions, std::greater{});
  if (count.functions.size() > kMaxFunctions) count.functions.resize(kMaxFunctions);
  return count;
}

}  // namespace

void count_under_qemu(Race& race, bool with_peer) {
  const int calls = measurement().calls;
  std::vector<std::unique_ptr<Run>> runs;  // the four go side by side
  for (const char* side : {"ours", "peer"}) {
    if (side == std::string("peer") && !with_peer) break;
    runs.push_back(std::make_unique<Run>(*race.subject, side, 1));
    runs.push_back(std::make_unique<Run>(*race.subject, side, calls));
  }
  std::vector<Tally> tallies;
  for (const auto& run : runs) tallies.push_back(run->finish());
  race.failed = !std::ranges::all_of(tallies, &Tally::ok);
  if (race.failed) return;
  race.our_count = per_call(tallies[0], tallies[1], calls);
  if (with_peer) race.peer_count = per_call(tallies[2], tallies[3], calls);
}

}  // namespace xjpeg::bench
