#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "framework/plugins/single_instance.h"
#include "support/headless_program.h"
#include "support/scratch.h"
#include "support/ws_client.h"

namespace pelko {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Two real copies of `pelko --headless`, sharing a runtime folder of the test's own.
class SingleInstance : public ::testing::Test {
 protected:
  SingleInstance() {
    runtime_ = scratch_.path();
    fs::permissions(runtime_, fs::perms::owner_all);
  }
  ~SingleInstance() override {
    for (pid_t pid : running_) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }

  // Starts pelko --headless with its standard output going to `out`.
  pid_t start(const fs::path& out) {
    std::vector<std::string> env_text;
    for (char** e = environ; *e != nullptr; ++e) {
      if (std::string_view(*e).starts_with("XDG_RUNTIME_DIR=")) continue;
      env_text.emplace_back(*e);
    }
    env_text.push_back("XDG_RUNTIME_DIR=" + runtime_.string());
    std::vector<char*> env;
    for (auto& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    pid_t pid = test::start_headless(PELKO_BINARY, out, env.data());
    EXPECT_NE(pid, 0);
    return pid;
  }

  static std::optional<int> wait_exit(pid_t pid, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
  }

  test::ScratchFolder scratch_{"pelko-single"};
  fs::path runtime_;
  std::vector<pid_t> running_;
};

TEST_F(SingleInstance, ASecondStartHandsOverAndExitsZero) {
  pid_t first = start(runtime_ / "first.out");
  running_.push_back(first);
  auto [origin, secret_path] = test::ready_lines(runtime_ / "first.out");
  ASSERT_FALSE(origin.empty()) << "the first copy did not start";
  std::ifstream secret_file(secret_path);
  std::string secret;
  std::getline(secret_file, secret);
  std::uint16_t port = static_cast<std::uint16_t>(std::stoi(origin.substr(origin.rfind(':') + 1)));
  test::WsClient page(port, "launcher", secret);
  ASSERT_EQ(page.call("window:info", {{"label", "main"}})["value"]["visible"], false);

  pid_t second = start(runtime_ / "second.out");
  EXPECT_EQ(wait_exit(second, 10s), 0);
  std::ifstream second_out(runtime_ / "second.out");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(second_out), {}), "") << "the second copy opened a server";

  json main;
  for (int i = 0; i < 200; ++i) {
    main = page.call("window:info", {{"label", "main"}})["value"];
    if (main["visible"] == true) break;
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(main["visible"], true);
  EXPECT_EQ(main["focused"], true);
  EXPECT_EQ(main["minimized"], false);
  EXPECT_EQ(page.call("window:info", {{"label", "launcher"}})["value"]["visible"], true) << "the launcher is untouched";
}

TEST_F(SingleInstance, AStaleSocketDoesNotStopTheNextStart) {
  // A socket left behind by a copy that crashed: bound once, nobody listening now.
  fs::path stale = SingleInstancePlugin::socket_path(runtime_, PELKO_IDENTIFIER);
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", stale.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
  ASSERT_TRUE(fs::exists(stale));

  pid_t pid = start(runtime_ / "out");
  running_.push_back(pid);
  auto [origin, secret_path] = test::ready_lines(runtime_ / "out");
  EXPECT_FALSE(origin.empty()) << "the start stopped at the stale socket";
  EXPECT_EQ((fs::status(stale).permissions() & (fs::perms::group_all | fs::perms::others_all)), fs::perms::none);
}

}  // namespace
}  // namespace pelko
