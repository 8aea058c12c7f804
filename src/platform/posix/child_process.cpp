#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/fd/unique_fd.h"
#include "platform/files.h"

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

// Reads a child's standard error into a log file up to a limit, and keeps its last line. The
// child's own children may hold the pipe after it has gone, so the reader ends on `finish` too.
class ErrorLog {
 public:
  ErrorLog(UniqueFd from_child, UniqueFd log, std::size_t limit_bytes)
      : from_child_(std::move(from_child)), log_(std::move(log)), room_bytes_(limit_bytes) {
    reader_ = std::thread([this] { read(); });
  }
  ~ErrorLog() { finish(); }

  // Takes what is already written, then ends the reader.
  void finish() {
    finishing_ = true;
    if (reader_.joinable()) reader_.join();
  }

  std::string last_line() {
    std::lock_guard lock(mutex_);
    return line_.empty() ? last_line_ : line_;
  }

 private:
  static constexpr int kPollMs = 50;
  static constexpr std::size_t kLongestLine = 2000;

  void read() {
    char buffer[16 * 1024];
    for (;;) {
      pollfd ready{from_child_.get(), POLLIN, 0};
      int polled = ::poll(&ready, 1, kPollMs);
      if (polled < 0 && errno == EINTR) continue;
      if (polled == 0) {
        if (finishing_) return;
        continue;
      }
      ssize_t count = ::read(from_child_.get(), buffer, sizeof buffer);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) return;
      std::string_view bytes(buffer, static_cast<std::size_t>(count));
      std::size_t kept = std::min(bytes.size(), room_bytes_);
      if (kept > 0 && log_.valid() && write_all(log_.get(), bytes.substr(0, kept)) == 0) room_bytes_ -= kept;
      take_lines(bytes);
    }
  }

  void take_lines(std::string_view bytes) {
    std::lock_guard lock(mutex_);
    for (char c : bytes) {
      if (c == '\n') {
        if (!line_.empty()) last_line_ = std::move(line_);
        line_.clear();
      } else if (c != '\r' && line_.size() < kLongestLine) {
        line_ += c;
      }
    }
  }

  UniqueFd from_child_;
  UniqueFd log_;
  std::size_t room_bytes_;
  std::atomic<bool> finishing_{false};
  std::mutex mutex_;
  std::string line_;
  std::string last_line_;
  std::thread reader_;
};

class PosixChild final : public ChildProcess {
 public:
  PosixChild(pid_t pid, UniqueFd to_child, UniqueFd from_child, std::unique_ptr<ErrorLog> errors)
      : pid_(pid), to_child_(std::move(to_child)), from_child_(std::move(from_child)), errors_(std::move(errors)) {}
  ~PosixChild() override { (void)stop(0); }

  std::string last_error_line() override { return errors_ ? errors_->last_line() : std::string(); }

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
    if (errors_) errors_->finish();
    return *ended_;
  }

 private:
  pid_t pid_;
  UniqueFd to_child_;
  UniqueFd from_child_;
  std::mutex send_mutex_;
  std::mutex stop_mutex_;
  std::optional<std::string> ended_;
  std::unique_ptr<ErrorLog> errors_;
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
  UniqueFd errors_read, child_errors, log;
  if (spec.error_log) {
    if (int error = make_pipe(errors_read, child_errors); error != 0) return fail(os_error_text(error));
    // A log that cannot be opened costs the log, not the child: its last line is still kept.
    log = UniqueFd(::open(spec.error_log->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  }
  for (UniqueFd* fd : {&child_reads, &we_write, &we_read, &child_writes, &child_errors}) {
    if (!fd->valid()) continue;
    if (int error = move_above_child_fds(*fd); error != 0) return fail(os_error_text(error));
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (child_errors.valid()) posix_spawn_file_actions_adddup2(&actions, child_errors.get(), 2);
  else posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, child_reads.get(), 3);
  posix_spawn_file_actions_adddup2(&actions, child_writes.get(), 4);
  // Descriptors another thread opened without close-on-exec (a library's) stay ours all the same.
  posix_spawn_file_actions_addclosefrom_np(&actions, 5);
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
  child_errors.reset();
  std::unique_ptr<ErrorLog> errors;
  if (errors_read.valid()) {
    errors = std::make_unique<ErrorLog>(std::move(errors_read), std::move(log), spec.error_log_limit_bytes);
  }
  return std::unique_ptr<ChildProcess>(
      std::make_unique<PosixChild>(pid, std::move(we_write), std::move(we_read), std::move(errors)));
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

namespace {

fs::path temporary_base() {
  std::error_code error;
  fs::path base = fs::temp_directory_path(error);
  return error ? fs::path("/tmp") : base;
}

constexpr std::size_t kRandomChars = 6;

}  // namespace

Result<fs::path> make_private_temporary_folder(std::string_view prefix) {
  std::string name = std::string(prefix) + std::to_string(::getpid()) + "-" + std::string(kRandomChars, 'X');
  std::string pattern = (temporary_base() / name).string();
  if (::mkdtemp(pattern.data()) == nullptr) return fail(os_error_text(errno));
  return fs::path(pattern);
}

void remove_abandoned_private_temporary_folders(std::string_view prefix) {
  fs::path base = temporary_base();
  auto folder = Folder::open(base);
  if (!folder) return;
  for (const auto& name : folder->names()) {
    if (name.size() < kRandomChars + 1) continue;
    std::string_view random = std::string_view(name).substr(name.size() - kRandomChars);
    auto owner = process_id_in(std::string_view(name).substr(0, name.size() - kRandomChars), prefix, "-");
    constexpr std::string_view kRandomAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    if (!owner || random.find_first_not_of(kRandomAlphabet) != std::string_view::npos) continue;
    // Another user's folder of that name is not ours to touch, nor a link planted in its place.
    struct stat info;
    fs::path path = base / name;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) continue;
    if (*owner == current_process_id() || process_is_running(*owner)) continue;
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
}

}  // namespace pelko
