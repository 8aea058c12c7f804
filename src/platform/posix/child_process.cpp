#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/fd/unique_fd.h"

extern char** environ;

namespace pelko {

namespace fs = std::filesystem;

namespace {

// The child's descriptors 3 and 4 are taken by dup2 from ours, which must not be 3 or 4 already:
// dup2 onto itself would leave close-on-exec set.
constexpr int kLowestOwnFd = 10;

int move_above_child_fds(UniqueFd& fd) {
  if (fd.get() >= kLowestOwnFd) return 0;
  int moved = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, kLowestOwnFd);
  if (moved < 0) return errno;
  fd = UniqueFd(moved);
  return 0;
}

std::string ended_text(int status) {
  if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

class PosixChild final : public ChildProcess {
 public:
  PosixChild(pid_t pid, UniqueFd to_child, UniqueFd from_child)
      : pid_(pid), to_child_(std::move(to_child)), from_child_(std::move(from_child)) {}
  ~PosixChild() override { (void)stop(0); }

  int process_id() const override { return static_cast<int>(pid_); }

  Status send(std::string_view bytes) override {
    std::lock_guard lock(send_mutex_);
    if (int error = write_all(to_child_.get(), bytes); error != 0) return fail(os_error_text(error));
    return {};
  }

  Result<std::string> receive() override {
    char buffer[64 * 1024];
    for (;;) {
      ssize_t count = ::read(from_child_.get(), buffer, sizeof buffer);
      if (count < 0 && errno == EINTR) continue;
      if (count < 0) return fail(os_error_text(errno));
      return std::string(buffer, static_cast<std::size_t>(count));
    }
  }

  std::string stop(int grace_ms) override {
    std::lock_guard lock(stop_mutex_);
    if (ended_) return *ended_;
    int status = 0;
    pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == 0) {
      ::kill(pid_, SIGTERM);
      auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(grace_ms);
      while ((done = ::waitpid(pid_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (done == 0) {
        ::kill(pid_, SIGKILL);
        while ((done = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
        }
      }
    }
    ended_ = done == pid_ ? ended_text(status) : "ended";
    return *ended_;
  }

 private:
  pid_t pid_;
  UniqueFd to_child_;
  UniqueFd from_child_;
  std::mutex send_mutex_;
  std::mutex stop_mutex_;
  std::optional<std::string> ended_;
};

// Writing to a child that has gone must fail with EPIPE rather than end the program; the child
// itself starts with the default.
void ignore_broken_pipes() {
  static std::once_flag once;
  std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

}  // namespace

Result<std::unique_ptr<ChildProcess>> start_child_process(const ChildSpec& spec) {
  ignore_broken_pipes();
  UniqueFd child_reads, we_write, we_read, child_writes;
  if (int error = make_pipe(child_reads, we_write); error != 0) return fail(os_error_text(error));
  if (int error = make_pipe(we_read, child_writes); error != 0) return fail(os_error_text(error));
  for (UniqueFd* fd : {&child_reads, &we_write, &we_read, &child_writes}) {
    if (int error = move_above_child_fds(*fd); error != 0) return fail(os_error_text(error));
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, child_reads.get(), 3);
  posix_spawn_file_actions_adddup2(&actions, child_writes.get(), 4);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<std::string> words;
  words.push_back(spec.program.string());
  words.insert(words.end(), spec.arguments.begin(), spec.arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int error = ::posix_spawn(&pid, spec.program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) return fail(os_error_text(error));
  // Only the child keeps its ends: their closing is how each side sees the other go.
  child_reads.reset();
  child_writes.reset();
  return std::unique_ptr<ChildProcess>(std::make_unique<PosixChild>(pid, std::move(we_write), std::move(we_read)));
}

std::optional<fs::path> find_on_path(std::string_view name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr || name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
  std::string_view folders(path);
  while (!folders.empty()) {
    auto colon = folders.find(':');
    std::string_view folder = folders.substr(0, colon);
    folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
    if (folder.empty()) continue;
    fs::path candidate = fs::path(folder) / name;
    struct stat info;
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return std::nullopt;
}

bool running_as_root() { return ::geteuid() == 0; }

Result<fs::path> make_private_temporary_folder(std::string_view prefix) {
  std::error_code error;
  fs::path base = fs::temp_directory_path(error);
  if (error) base = "/tmp";
  std::string pattern = (base / (std::string(prefix) + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) return fail(os_error_text(errno));
  return fs::path(pattern);
}

}  // namespace pelko
