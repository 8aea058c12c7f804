#include "platform/desktop/opener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

#include "platform/fd/unique_fd.h"

extern char** environ;

namespace pelko {

namespace {

using namespace std::chrono_literals;

// Long enough for xdg-open to find that nothing can open the folder on a busy machine (1.3 s
// seen under load); a handler it runs in the foreground holds the command this long.
constexpr auto kFolderVerdictWait = 3s;
constexpr auto kExitPoll = 10ms;
// Enough of xdg-open's messages to hold its last line.
constexpr std::size_t kMessageBytes = 4096;

// Reaped in the background, so that it leaves no zombie.
void reap_later(pid_t pid) {
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

// xdg-open with the address; its error output goes to `errors` when that is open.
Result<pid_t> start_opener(const std::string& address, int errors) {
  std::string program = "xdg-open";
  // xdg-open takes no "--": callers pass web addresses and absolute paths, never an option.
  char* argv[] = {program.data(), const_cast<char*>(address.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (errors >= 0) posix_spawn_file_actions_adddup2(&actions, errors, STDERR_FILENO);
  pid_t pid = 0;
  int error = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return fail(os_error_text(error));
  return pid;
}

// The exit status once the process has ended within `limit`, else nothing.
std::optional<int> wait_for_exit(pid_t pid, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return status;
    if (done < 0 && errno != EINTR) return std::nullopt;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(kExitPoll);
  }
}

// The last line with text in it of what the process wrote to `errors`.
std::string last_message(int errors) {
  std::string text(kMessageBytes, '\0');
  off_t size = lseek(errors, 0, SEEK_END);
  off_t from = size > static_cast<off_t>(kMessageBytes) ? size - static_cast<off_t>(kMessageBytes) : 0;
  ssize_t got = pread(errors, text.data(), text.size(), from);
  text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  auto end = text.find_last_not_of(" \t\r\n");
  if (end == std::string::npos) return "";
  auto newline = text.rfind('\n', end);
  auto start = newline == std::string::npos ? 0 : newline + 1;
  return text.substr(start, end + 1 - start);
}

std::string exit_text(int status) {
  if (WIFSIGNALED(status)) return "xdg-open was ended by signal " + std::to_string(WTERMSIG(status));
  return "xdg-open ended with status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

Status open_with_default_handler(const std::string& address) {
  auto pid = start_opener(address, -1);
  if (!pid) return fail(pid.error());
  reap_later(*pid);
  return {};
}

Status open_folder(const std::string& folder) {
  // Its messages land in memory: a handler that inherits them and lives on can still write there.
  UniqueFd errors(memfd_create("pelko-opener-errors", MFD_CLOEXEC));
  auto pid = start_opener(folder, errors.get());
  if (!pid) return fail(pid.error());
  auto status = wait_for_exit(*pid, kFolderVerdictWait);
  if (!status) {
    reap_later(*pid);
    return {};
  }
  if (WIFEXITED(*status) && WEXITSTATUS(*status) == 0) return {};
  std::string message = errors.get() >= 0 ? last_message(errors.get()) : "";
  return fail(message.empty() ? exit_text(*status) : message);
}

}  // namespace pelko
