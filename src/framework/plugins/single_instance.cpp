#include "framework/plugins/single_instance.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "framework/json.h"

namespace pelko {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxMessageBytes = 1 << 20;

Result<sockaddr_un> address_of(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.native().size() >= sizeof address.sun_path) return fail("socket path too long: " + path.string());
  std::memcpy(address.sun_path, path.c_str(), path.native().size() + 1);
  return address;
}

// Reads up to a newline; false on end of stream, error or an oversized message.
bool read_line(int fd, std::string& line) {
  char c;
  while (line.size() < kMaxMessageBytes) {
    ssize_t n = ::recv(fd, &c, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (c == '\n') return true;
    line += c;
  }
  return false;
}

// A running copy that is ending says so, and this one starts once it has gone; not for ever.
constexpr std::string_view kEndingReply = "ending";
constexpr auto kEndedCopyWait = std::chrono::seconds(20);
constexpr auto kEndedCopyPoll = std::chrono::milliseconds(25);
constexpr auto kDecisionPoll = std::chrono::milliseconds(50);

// True once the process has gone, or only its exit status is left for its parent.
bool process_gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  auto close = text.rfind(')');
  if (close == std::string::npos || close + 2 >= text.size()) return true;
  char state = text[close + 2];
  return state == 'Z' || state == 'X';
}

// Waits for the copy at the other end of `client` to end, so that its windows and its web engine's
// profile are gone before this copy brings up its own.
void wait_for_peer_to_end(int client) {
  ucred peer{};
  socklen_t length = sizeof peer;
  if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.pid <= 0) return;
  for (auto deadline = std::chrono::steady_clock::now() + kEndedCopyWait;
       std::chrono::steady_clock::now() < deadline && !process_gone(peer.pid);) {
    std::this_thread::sleep_for(kEndedCopyPoll);
  }
}

std::string current_directory() {
  std::error_code error;
  fs::path cwd = fs::current_path(error);
  return error ? std::string() : cwd.string();
}

// Command lines and folders are bytes, not always UTF-8: invalid sequences travel as U+FFFD.
std::string hand_over_line(const std::vector<std::string>& arguments, const std::string& cwd) {
  json message = {{"args", arguments}, {"cwd", cwd}};
  return message.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

struct HandOver {
  std::vector<std::string> arguments;
  std::string cwd;
};

// What a second copy sent, or nothing when the line is not a hand-over.
std::optional<HandOver> read_hand_over(const std::string& line) {
  auto parsed = parse_json(line);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const json& message = *parsed;
  auto args = message.find("args");
  auto cwd = message.find("cwd");
  if (args == message.end() || !args->is_array() || cwd == message.end() || !cwd->is_string()) return std::nullopt;
  HandOver hand_over{{}, cwd->get<std::string>()};
  for (const auto& a : *args) {
    if (!a.is_string()) return std::nullopt;
    hand_over.arguments.push_back(a.get<std::string>());
  }
  return hand_over;
}

// Hands the launch to the loop and answers whether it was taken.
bool take_hand_over(App& app, const SecondInstanceHandler& handler, const std::atomic<bool>& stopping,
                    HandOver hand_over) {
  auto decided = std::make_shared<std::promise<bool>>();
  auto decision = decided->get_future();
  bool later = app.post_after_windows([&app, handler, decided, hand_over = std::move(hand_over)] {
    // A launch while the program waits for its pages' saves calls the end off: the user wants it
    // back. Once the loop has been asked to end, the second copy starts after this one instead.
    bool taken = !app.ending() || app.call_off_exit();
    if (taken && handler) handler(app, hand_over.arguments, hand_over.cwd);
    decided->set_value(taken);
  });
  // Nothing ends before the windows exist; the handler runs once they do.
  if (later) return true;
  while (!stopping) {
    if (decision.wait_for(kDecisionPoll) != std::future_status::ready) continue;
    try {
      return decision.get();
    } catch (const std::future_error&) {
      return false;  // the loop ended without running it
    }
  }
  return false;
}

}  // namespace

fs::path SingleInstancePlugin::socket_path(const fs::path& folder, const std::string& identifier) {
  return folder / (identifier + "-" + std::to_string(getuid()) + ".sock");
}

SingleInstancePlugin::SingleInstancePlugin(fs::path socket_folder, std::vector<std::string> arguments,
                                           SecondInstanceHandler handler)
    : folder_(std::move(socket_folder)), arguments_(std::move(arguments)), handler_(std::move(handler)) {}

SingleInstancePlugin::~SingleInstancePlugin() {
  stopping_ = true;
  if (thread_.joinable()) {
    (void)write_all(wake_write_.get(), "w");
    thread_.join();
  }
  if (listener_ >= 0) {
    ::close(listener_);
    ::unlink(path_.c_str());
  }
}

Status SingleInstancePlugin::start(App& app) {
  path_ = socket_path(folder_, app.context().config.identifier);
  auto address = address_of(path_);
  if (!address) return fail(address.error());
  for (int attempt = 0; attempt < 3; ++attempt) {
    // A running copy answers: hand the command line over and end this one.
    int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (client < 0) return fail(os_error_text(errno));
    if (::connect(client, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0) {
      std::string reply;
      bool answered =
          write_all(client, hand_over_line(arguments_, current_directory())) == 0 && read_line(client, reply);
      if (answered && reply == kEndingReply) {
        // It was closing when this one started: this one becomes the running copy.
        wait_for_peer_to_end(client);
        ::close(client);
        continue;
      }
      ::close(client);
      if (answered && reply == "ok") {
        app.exit_before_windows(0);
        return {};
      }
      return fail("the running copy did not take the hand-over");
    }
    int connect_error = errno;
    ::close(client);
    // Nobody listens: a socket left by a crashed copy, or none at all.
    if (connect_error == ECONNREFUSED) ::unlink(path_.c_str());
    else if (connect_error != ENOENT) return fail(os_error_text(connect_error));

    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) return fail(os_error_text(errno));
    mode_t old_mask = ::umask(077);
    int bound = ::bind(listener_, reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
    int bind_error = errno;
    ::umask(old_mask);
    if (bound == 0 && ::listen(listener_, 8) == 0) break;
    ::close(listener_);
    listener_ = -1;
    // Another copy bound it between our connect and bind: try to hand over to it.
    if (bind_error != EADDRINUSE) return fail(os_error_text(bind_error));
  }
  if (listener_ < 0) return fail("the single-instance socket is busy");
  if (int error = make_pipe(wake_read_, wake_write_); error != 0) return fail(os_error_text(error));
  thread_ = std::thread([this, &app] { serve(app); });
  return {};
}

void SingleInstancePlugin::serve(App& app) {
  for (;;) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_read_.get(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    int peer = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) continue;
    // Only this user's own copies may hand over.
    ucred credentials{};
    socklen_t length = sizeof credentials;
    timeval timeout{2, 0};
    ::setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string line;
    if (::getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && credentials.uid == getuid() &&
        read_line(peer, line)) {
      // Anything else is dropped unanswered; this copy runs on.
      if (auto hand_over = read_hand_over(line)) {
        bool taken = take_hand_over(app, handler_, stopping_, std::move(*hand_over));
        (void)write_all(peer, taken ? "ok\n" : std::string(kEndingReply) + "\n");
      }
    }
    ::close(peer);
  }
}

}  // namespace pelko
