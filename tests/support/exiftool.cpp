#include "support/exiftool.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>

extern char** environ;

namespace xjpeg::testing {

// Without a shell, so that no path needs quoting. Its messages about single files go nowhere.
std::optional<Bytes> run_exiftool(const std::vector<std::string>& arguments) {
  std::vector<std::string> words = {"exiftool"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int error = posix_spawnp(&child, "exiftool", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_ends[1]);

  Bytes output;
  uint8_t buffer[65536];
  for (ssize_t got; error == 0 && (got = read(pipe_ends[0], buffer, sizeof buffer)) != 0;) {
    if (got > 0) output.insert(output.end(), buffer, buffer + got);
    if (got < 0 && errno != EINTR) break;
  }
  close(pipe_ends[0]);
  if (error != 0) return std::nullopt;
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // The status of an exec that failed after the spawn, as when a file of that name is no program.
  constexpr int kCannotRun = 126, kNotFound = 127;
  if (!WIFEXITED(status) || WEXITSTATUS(status) == kCannotRun || WEXITSTATUS(status) == kNotFound) {
    return std::nullopt;
  }
  return output;
}

// exiftool heads the tags of each file with "======== PATH" only when it reads several.
std::optional<std::map<std::string, ExiftoolTags>> exiftool_tags(
    const std::vector<std::string>& selection, const std::vector<std::string>& paths) {
  std::vector<std::string> arguments = {"-n", "-a", "-args", "-G1"};
  arguments.insert(arguments.end(), selection.begin(), selection.end());
  arguments.insert(arguments.end(), paths.begin(), paths.end());
  const std::optional<Bytes> output = run_exiftool(arguments);
  if (!output) return std::nullopt;

  std::map<std::string, ExiftoolTags> answers;
  ExiftoolTags* current = paths.size() == 1 ? &answers[paths[0]] : nullptr;
  std::istringstream lines(std::string(output->begin(), output->end()));
  for (std::string line; std::getline(lines, line);) {
    const size_t equals = line.find('=');
    if (line.starts_with("======== ")) current = &answers[line.substr(line.find(' ') + 1)];
    if (current && line.starts_with('-') && equals != line.npos) {
      current->emplace(line.substr(1, equals - 1), line.substr(equals + 1));
    }
  }
  return answers;
}

}  // namespace xjpeg::testing
