// The real program, `pelko --headless`, as a process of its own.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace pelko::test {

// What a start may add: arguments after --headless, a file for standard error, a working folder.
struct HeadlessOptions {
  std::vector<std::string> arguments;
  std::filesystem::path err;
  std::filesystem::path cwd;
};

// Starts it with standard output going to `out`; answers its process id, 0 when it cannot start.
inline pid_t start_headless(const std::string& binary, const std::filesystem::path& out, char* const* env = environ,
                            const HeadlessOptions& options = {}) {
  std::vector<std::string> argv_text = {binary, "--headless"};
  argv_text.insert(argv_text.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argv;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!options.err.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, options.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  if (!options.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env) != 0) pid = 0;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The two lines it prints once it is ready: its origin and the path of its secret file; empty
// when they have not come within `timeout`.
inline std::pair<std::string, std::string> ready_lines(const std::filesystem::path& out,
                                                       std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  for (auto deadline = std::chrono::steady_clock::now() + timeout; std::chrono::steady_clock::now() < deadline;) {
    std::ifstream in(out);
    std::string origin, secret_path;
    if (std::getline(in, origin) && std::getline(in, secret_path)) return {origin, secret_path};
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return {};
}

}  // namespace pelko::test
