#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <thread>

#include "framework/plugins/single_instance.h"
#include "support/headless_program.h"
#include "support/scratch.h"
#include "support/ws_client.h"

namespace pelko {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// How a copy is started: its environment's changes (nothing unsets a name), its arguments after
// --headless and its working folder.
struct Start {
  std::map<std::string, std::optional<std::string>> env;
  std::vector<std::string> arguments;
  fs::path cwd;
};

// Real copies of `pelko --headless`, sharing a runtime folder of the test's own.
class SingleInstance : public ::testing::Test {
 protected:
  SingleInstance() {
    runtime_ = scratch_ / "run";
    fs::create_directories(runtime_);
    fs::permissions(runtime_, fs::perms::owner_all);
  }
  ~SingleInstance() override {
    for (pid_t pid : running_) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }

  // Starts pelko --headless with its standard output going to `out` and its errors to `out`.err.
  pid_t start(const fs::path& out, const Start& how = {}) {
    std::map<std::string, std::optional<std::string>> changes = {{"XDG_RUNTIME_DIR", runtime_.string()}};
    for (const auto& [name, value] : how.env) changes[name] = value;
    std::vector<std::string> env_text;
    for (char** e = environ; *e != nullptr; ++e) {
      std::string_view entry(*e);
      if (!changes.contains(std::string(entry.substr(0, entry.find('='))))) env_text.emplace_back(entry);
    }
    for (const auto& [name, value] : changes) {
      if (value) env_text.push_back(name + "=" + *value);
    }
    std::vector<char*> env;
    for (auto& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    pid_t pid = test::start_headless(PELKO_BINARY, out, env.data(),
                                     {.arguments = how.arguments, .err = out.string() + ".err", .cwd = how.cwd});
    EXPECT_NE(pid, 0);
    return pid;
  }

  // Starts the first copy and opens the launcher's socket to it.
  std::unique_ptr<test::WsClient> start_first(const Start& how = {}) {
    fs::path out = scratch_ / "first.out";
    running_.push_back(start(out, how));
    auto [origin, secret_path] = test::ready_lines(out);
    if (origin.empty()) {
      ADD_FAILURE() << "the first copy did not start: " << contents(out.string() + ".err");
      return nullptr;
    }
    std::ifstream secret_file(secret_path);
    std::string secret;
    std::getline(secret_file, secret);
    auto port = static_cast<std::uint16_t>(std::stoi(origin.substr(origin.rfind(':') + 1)));
    return std::make_unique<test::WsClient>(port, "launcher", secret);
  }

  static json window(test::WsClient& page, const std::string& label) {
    return page.call("window:info", {{"label", label}})["value"];
  }

  // A second copy started as `how`: it ends with 0 without opening a server, and the first shows
  // its main window.
  void expect_hand_over(test::WsClient& page, const Start& how = {}) {
    ASSERT_EQ(window(page, "main")["visible"], false);
    fs::path out = scratch_ / "second.out";
    pid_t second = start(out, how);
    EXPECT_EQ(wait_exit(second, 10s), 0) << contents(out.string() + ".err");
    EXPECT_EQ(contents(out), "") << "the second copy opened a server";
    expect_main_brought_forward(page);
  }

  void expect_main_brought_forward(test::WsClient& page) {
    json main;
    for (int i = 0; i < 200; ++i) {
      main = window(page, "main");
      if (main["visible"] == true) break;
      std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(main["visible"], true);
    EXPECT_EQ(main["focused"], true);
    EXPECT_EQ(main["minimized"], false);
    EXPECT_EQ(window(page, "launcher")["visible"], true) << "the launcher is untouched";
  }

  static std::optional<int> wait_exit(pid_t pid, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
      std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
  }

  test::ScratchFolder scratch_{"pelko-single"};
  fs::path runtime_;
  std::vector<pid_t> running_;
};

TEST_F(SingleInstance, ASecondStartHandsOverAndExitsZero) {
  auto page = start_first();
  ASSERT_TRUE(page);
  expect_hand_over(*page);
}

// File names and folders are bytes: a Latin-1 name is not UTF-8.
TEST_F(SingleInstance, ACommandLineAndFolderThatAreNotUtf8AreHandedOver) {
  auto page = start_first();
  ASSERT_TRUE(page);
  fs::path folder = scratch_ / "caf\xe9";
  fs::create_directories(folder);
  expect_hand_over(*page, {.arguments = {"caf\xe9.mp4", "\xff\xfe", "ok"}, .cwd = folder});
}

// One line to the running copy's socket; its answer, or "" when it closes without one.
std::string send_line(const fs::path& socket_path, const std::string& line) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path.c_str());
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return "(no connection)";
  }
  std::string data = line + "\n";
  EXPECT_EQ(::send(fd, data.data(), data.size(), MSG_NOSIGNAL), static_cast<ssize_t>(data.size()));
  timeval timeout{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  std::string reply;
  char c;
  while (::recv(fd, &c, 1, 0) == 1 && c != '\n') reply += c;
  ::close(fd);
  return reply;
}

TEST_F(SingleInstance, AMalformedHandOverIsIgnoredAndTheCopyRunsOn) {
  auto page = start_first();
  ASSERT_TRUE(page);
  fs::path socket_path = SingleInstancePlugin::socket_path(runtime_, PELKO_IDENTIFIER);
  const char* malformed[] = {
      "not json",
      "[]",
      "\"args\"",
      "null",
      R"({"args":["a"]})",
      R"({"cwd":"/"})",
      R"({"args":["a"],"cwd":5})",
      R"({"args":[],"cwd":null})",
      R"({"args":"a","cwd":"/"})",
      R"({"args":{"a":"b"},"cwd":"/"})",
      R"({"args":["a",1],"cwd":"/"})",
      "{\"args\":[\"\xff\"],\"cwd\":\"/\"}",
  };
  for (const char* line : malformed) {
    EXPECT_EQ(send_line(socket_path, line), "") << "taken: " << line;
  }
  EXPECT_EQ(wait_exit(running_.front(), 20ms), std::nullopt) << "the running copy ended";
  EXPECT_EQ(window(*page, "main")["visible"], false) << "a malformed message was handed on";
  EXPECT_EQ(send_line(socket_path, R"({"args":["pelko"],"cwd":"/"})"), "ok");
  expect_main_brought_forward(*page);
}

// A runtime folder open to others is no place for the socket: the copies say so and meet in a
// private folder of their own.
TEST_F(SingleInstance, ARuntimeFolderThatIsNotPrivateGivesWayToOneOfOurOwn) {
  const std::string uid = std::to_string(::getuid());
  struct Case {
    std::string name;
    std::function<void(const fs::path& open, const fs::path& temp)> prepare;
    bool session_folder;  // XDG_RUNTIME_DIR names `open`
    std::string used;     // under the scratch folder
    std::string note;     // what the first copy says on standard error
  };
  const Case cases[] = {
      {"an open session folder", [](const fs::path&, const fs::path&) {}, true, "tmp/pelko-runtime-" + uid,
       "runtime folder not private: {scratch}/open (open to other users); using {scratch}/tmp/pelko-runtime-" + uid},
      {"our own folder left open",
       [&](const fs::path&, const fs::path& temp) {
         fs::create_directory(temp / ("pelko-runtime-" + uid));
         fs::permissions(temp / ("pelko-runtime-" + uid), fs::perms::owner_all | fs::perms::group_read |
                                                              fs::perms::group_exec | fs::perms::others_read |
                                                              fs::perms::others_exec);
       },
       false, "tmp/pelko-runtime-" + uid, ""},
      {"our name taken by a link",
       [&](const fs::path& open, const fs::path& temp) {
         fs::create_directory_symlink(open, temp / ("pelko-runtime-" + uid));
       },
       false, "home/.cache/pelko-runtime",
       "runtime folder not private: {scratch}/tmp/pelko-runtime-" + uid +
           " (not a folder); using {scratch}/home/.cache/pelko-runtime"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path open = scratch_ / "open";
    fs::path temp = scratch_ / "tmp";
    fs::path home = scratch_ / "home";
    for (const auto& folder : {open, temp, home}) fs::create_directories(folder);
    fs::permissions(open, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    c.prepare(open, temp);
    Start how{.env = {{"XDG_RUNTIME_DIR", c.session_folder ? std::optional(open.string()) : std::nullopt},
                      {"TMPDIR", temp.string()},
                      {"HOME", home.string()},
                      {"XDG_CACHE_HOME", std::nullopt}}};
    {
      auto page = start_first(how);
      ASSERT_TRUE(page);
      fs::path used = scratch_ / c.used;
      EXPECT_EQ(fs::symlink_status(used).permissions() & fs::perms::all, fs::perms::owner_all);
      EXPECT_TRUE(fs::is_socket(SingleInstancePlugin::socket_path(used, PELKO_IDENTIFIER)));
      std::string note = c.note;
      for (auto at = note.find("{scratch}"); at != std::string::npos; at = note.find("{scratch}")) {
        note.replace(at, 9, scratch_.path().string());
      }
      std::string errors = contents(scratch_ / "first.out.err");
      if (note.empty()) EXPECT_EQ(errors, "");
      else EXPECT_NE(errors.find(note + "\n"), std::string::npos) << errors;
      expect_hand_over(*page, how);
    }
    for (pid_t pid : running_) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
    running_.clear();
    for (const auto& folder : {open, temp, home}) fs::remove_all(folder);
  }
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

  fs::path out = scratch_ / "out";
  running_.push_back(start(out));
  auto [origin, secret_path] = test::ready_lines(out);
  EXPECT_FALSE(origin.empty()) << "the start stopped at the stale socket";
  EXPECT_EQ((fs::status(stale).permissions() & (fs::perms::group_all | fs::perms::others_all)), fs::perms::none);
}

// A launch while the program waits for its pages' saves (its studio closed with the launcher
// hidden): the end is called off and main comes back, instead of a window that then vanishes.
TEST_F(SingleInstance, ALaunchDuringTheSaveWaitKeepsTheProgramAndShowsMain) {
  auto page = start_first();
  ASSERT_TRUE(page);
  ASSERT_EQ(page->call("event:listen", {{"event", "app://before-exit"}})["ok"], true);
  ASSERT_EQ(page->call("hide_launcher")["ok"], true);
  ASSERT_EQ(page->call("show_studio")["ok"], true);
  ASSERT_EQ(page->call("window:close", {{"label", "main"}})["ok"], true);
  auto asked = page->receive_within(2s).message;
  ASSERT_TRUE(asked.has_value()) << "the page was not asked to save";
  ASSERT_EQ((*asked)["event"], "app://before-exit");
  ASSERT_EQ(window(*page, "main")["visible"], false);

  fs::path out = scratch_ / "second.out";
  pid_t second = start(out);
  EXPECT_EQ(wait_exit(second, 10s), 0) << contents(out.string() + ".err");
  EXPECT_EQ(contents(out), "") << "the second copy opened a server";
  // Past the 2 s the end would have waited, the first copy runs on with main shown.
  std::this_thread::sleep_for(2500ms);
  EXPECT_FALSE(wait_exit(running_.front(), 20ms).has_value()) << "the first copy ended after taking the launch";
  EXPECT_EQ(window(*page, "main")["visible"], true);
  // Closing main again ends it as before.
  ASSERT_EQ(page->call("window:close", {{"label", "main"}})["ok"], true);
  ASSERT_EQ(page->receive_within(2s).message.value_or(json())["event"], "app://before-exit");
  EXPECT_EQ(page->call("page:saved")["ok"], true);
  EXPECT_EQ(wait_exit(running_.front(), 5s), 0);
  running_.clear();
}

// A launch once the first copy has been asked to end, while it is still winding down (held here by
// a reveal whose opener takes its time): the second copy waits for it to go and then runs itself.
TEST_F(SingleInstance, ALaunchWhileTheFirstCopyEndsStartsOnceItHasGone) {
  fs::path bin = scratch_ / "bin";
  fs::create_directories(bin);
  std::ofstream(bin / "xdg-open") << "#!/bin/sh\nsleep 5\n";
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  auto page = start_first(
      {.env = {{"PATH", bin.string() + ":" + std::getenv("PATH")}, {"DBUS_SESSION_BUS_ADDRESS", std::nullopt}}});
  ASSERT_TRUE(page);
  page->send({{"id", 99}, {"cmd", "reveal_in_explorer"}, {"args", {{"path", scratch_.path().string()}}}});
  std::this_thread::sleep_for(200ms);
  ASSERT_EQ(page->call("quit_app")["ok"], true);
  std::this_thread::sleep_for(300ms);
  ASSERT_FALSE(wait_exit(running_.front(), 20ms).has_value()) << "the first copy did not wait for its reveal";

  fs::path out = scratch_ / "second.out";
  pid_t second = start(out);
  running_.push_back(second);
  EXPECT_FALSE(wait_exit(second, 1s).has_value()) << "the second copy ended while the first was still there";
  EXPECT_EQ(wait_exit(running_.front(), 5s), 0);
  running_.erase(running_.begin());
  auto [origin, secret_path] = test::ready_lines(out, 20s);
  EXPECT_FALSE(origin.empty()) << "the second copy did not start: " << contents(out.string() + ".err");
}

}  // namespace
}  // namespace pelko
