// The real program, `pelko --headless`, as a process of its own.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "support/scratch.h"

extern char** environ;

namespace pelko::test {

// What a start may add: arguments after --headless, a file for standard error, a working folder,
// and a launcher that comes before it on the command line (a program that then runs it in its place).
struct HeadlessOptions {
  std::vector<std::string> launcher;
  std::vector<std::string> arguments;
  std::filesystem::path err;
  std::filesystem::path cwd;
};

// Starts it with standard output going to `out`; answers its process id, 0 when it cannot start.
inline pid_t start_headless(const std::string& binary, const std::filesystem::path& out, char* const* env = environ,
                            const HeadlessOptions& options = {}) {
  std::vector<std::string> argv_text = options.launcher;
  argv_text.push_back(binary);
  argv_text.push_back("--headless");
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

// `pelko --headless` as a process of its own, with a home and a runtime folder of the test's own
// (its recordings folder is home/Videos/Pelko). `nofile` ("soft:hard") starts it under that
// descriptor limit; a `scratch` given keeps its home for the next start (a restart), and `err`
// takes its standard error. Needs PELKO_BINARY.
struct ProgramStart {
  std::string nofile;
  std::shared_ptr<ScratchFolder> scratch;
  std::filesystem::path err;
};

class HeadlessProgram {
 public:
  explicit HeadlessProgram(std::string nofile = "") : HeadlessProgram(ProgramStart{std::move(nofile)}) {}
  explicit HeadlessProgram(ProgramStart start)
      : scratch_(start.scratch ? start.scratch : std::make_shared<ScratchFolder>("pelko-program")) {
    const std::string nofile = start.nofile;
    std::filesystem::create_directories(home() / "config");
    std::filesystem::create_directories(*scratch_ / "runtime");
    std::filesystem::permissions(*scratch_ / "runtime", std::filesystem::perms::owner_all);

    std::vector<std::string> env_text;
    for (char** e = environ; *e != nullptr; ++e) {
      std::string_view entry(*e);
      if (entry.starts_with("HOME=") || entry.starts_with("XDG_")) continue;
      env_text.emplace_back(entry);
    }
    env_text.push_back("HOME=" + home().string());
    env_text.push_back("XDG_CONFIG_HOME=" + (home() / "config").string());
    env_text.push_back("XDG_RUNTIME_DIR=" + (*scratch_ / "runtime").string());
    std::vector<char*> env;
    for (auto& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);

    HeadlessOptions options;
    options.err = start.err;
    if (!nofile.empty()) options.launcher = {"/usr/bin/prlimit", "--nofile=" + nofile, "--"};
    std::filesystem::path out = *scratch_ / "stdout";
    pid_ = start_headless(PELKO_BINARY, out, env.data(), options);
    if (pid_ == 0) throw std::runtime_error("pelko could not be started");
    auto [origin, secret_path] = ready_lines(out);
    if (!origin.empty()) {
      port_ = static_cast<std::uint16_t>(std::stoi(origin.substr(origin.rfind(':') + 1)));
      std::ifstream(secret_path) >> secret_;
    }
    if (secret_.empty()) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      throw std::runtime_error("pelko did not get ready");
    }
  }

  ~HeadlessProgram() {
    if (!ended_) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  HeadlessProgram(const HeadlessProgram&) = delete;
  HeadlessProgram& operator=(const HeadlessProgram&) = delete;

  pid_t pid() const { return pid_; }
  std::uint16_t port() const { return port_; }
  const std::string& secret() const { return secret_; }
  std::filesystem::path home() const { return *scratch_ / "home"; }
  const std::shared_ptr<ScratchFolder>& scratch() const { return scratch_; }
  std::filesystem::path recordings() const { return home() / "Videos" / "Pelko"; }

  // False once the process has ended; `ending` then tells how ("signal 11", "exit 0").
  bool running() {
    if (ended_) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
    ended_ = true;
    ending_ = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                  : "exit " + std::to_string(WEXITSTATUS(status));
    return false;
  }
  const std::string& ending() const { return ending_; }

  // A line of /proc/PID/status, such as "VmRSS", as its number (kB for sizes).
  long status_field(std::string_view name) const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(in, line)) {
      if (line.starts_with(name) && line.size() > name.size() && line[name.size()] == ':') {
        return std::stol(line.substr(name.size() + 1));
      }
    }
    return -1;
  }

  // User and system CPU time the process has used so far.
  std::chrono::milliseconds cpu_time() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // Fields after the command name, which is in parentheses and may hold blanks.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
      if (i == 14) utime = std::stol(field);
      if (i == 15) {
        stime = std::stol(field);
        break;
      }
    }
    return std::chrono::milliseconds((utime + stime) * 1000 / ::sysconf(_SC_CLK_TCK));
  }

 private:
  std::shared_ptr<ScratchFolder> scratch_;
  pid_t pid_ = 0;
  std::uint16_t port_ = 0;
  std::string secret_;
  bool ended_ = false;
  std::string ending_;
};

}  // namespace pelko::test
