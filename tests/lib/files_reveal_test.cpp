// Showing a file in the file manager: over a session bus of the test's own with a stand-in file
// manager, and the folder opened by a stand-in xdg-open when there is nobody to ask.
#include <dbus/dbus.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <sstream>
#include <thread>
#include <vector>

#include "lib/files_fixture.h"
#include "platform/desktop/file_manager.h"

extern char** environ;

namespace pelko {
namespace {

namespace fs = std::filesystem;

using namespace std::chrono_literals;

// Owns org.freedesktop.FileManager1 on the bus and records the ShowItems calls it gets.
class FakeFileManager {
 public:
  explicit FakeFileManager(const std::string& address) {
    DBusError error;
    dbus_error_init(&error);
    connection_ = dbus_connection_open_private(address.c_str(), &error);
    if (connection_ != nullptr && dbus_bus_register(connection_, &error)) {
      owns_name_ = dbus_bus_request_name(connection_, "org.freedesktop.FileManager1", DBUS_NAME_FLAG_DO_NOT_QUEUE,
                                         &error) == DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER;
    }
    if (dbus_error_is_set(&error)) failure_ = error.message;
    dbus_error_free(&error);
  }
  FakeFileManager(const FakeFileManager&) = delete;
  FakeFileManager& operator=(const FakeFileManager&) = delete;
  ~FakeFileManager() {
    if (connection_ == nullptr) return;
    dbus_connection_close(connection_);
    dbus_connection_unref(connection_);
  }

  bool ready() const { return owns_name_; }
  const std::string& failure() const { return failure_; }

  // The URIs and the startup id of the next ShowItems call.
  std::optional<std::pair<std::vector<std::string>, std::string>> next_show_items(std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      dbus_connection_read_write(connection_, 50);
      while (DBusMessage* message = dbus_connection_pop_message(connection_)) {
        std::optional<std::pair<std::vector<std::string>, std::string>> found;
        if (dbus_message_is_method_call(message, "org.freedesktop.FileManager1", "ShowItems") &&
            std::string(dbus_message_get_path(message)) == "/org/freedesktop/FileManager1") {
          char** uris = nullptr;
          int count = 0;
          const char* startup_id = nullptr;
          DBusError error;
          dbus_error_init(&error);
          if (dbus_message_get_args(message, &error, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING, &uris, &count, DBUS_TYPE_STRING,
                                    &startup_id, DBUS_TYPE_INVALID)) {
            found.emplace(std::vector<std::string>(uris, uris + count), startup_id);
            dbus_free_string_array(uris);
          }
          dbus_error_free(&error);
        }
        dbus_message_unref(message);
        if (found) return found;
      }
    }
    return std::nullopt;
  }

 private:
  DBusConnection* connection_ = nullptr;
  bool owns_name_ = false;
  std::string failure_;
};

class Reveal : public test::FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    fs::create_directories(scratch("bin"));
    fs::create_directories(scratch("runtime"));
    stand_in_opener("");
    set("PATH", scratch("bin").string());
    set("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    set("XDG_RUNTIME_DIR", scratch("runtime").string());
  }

  void TearDown() override {
    if (bus_pid_ > 0) {
      kill(bus_pid_, SIGTERM);
      waitpid(bus_pid_, nullptr, 0);
    }
    while (!env_.empty()) env_.pop_back();  // the latest first, so each variable gets its first value back
    FilesTest::TearDown();
  }

  // An xdg-open that records its arguments, one a line, after their count, then runs `then`.
  void stand_in_opener(const std::string& then) {
    write(scratch("bin") / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + scratch("opened.tmp").string() +
                                           "'\n/bin/mv '" + scratch("opened.tmp").string() + "' '" +
                                           scratch("opened").string() + "'\n" + then);
    fs::permissions(scratch("bin") / "xdg-open", fs::perms::owner_all);
  }

  void set(const std::string& name, const std::optional<std::string>& value) {
    env_.push_back(std::make_unique<test::ScopedEnv>(name, value));
  }

  // A bus daemon of the test's own listening on `socket`, with no services to start; its address.
  std::optional<std::string> start_bus(const fs::path& socket) {
    write(scratch("bus.conf"),
          "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
          " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
          "<busconfig>\n  <type>session</type>\n  <listen>unix:path=" +
              socket.string() +
              "</listen>\n  <auth>EXTERNAL</auth>\n  <policy context=\"default\">\n"
              "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n    <allow eavesdrop=\"true\"/>\n"
              "    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n");
    std::string program = "/usr/bin/dbus-daemon";
    std::string config = "--config-file=" + scratch("bus.conf").string();
    std::string no_fork = "--nofork";
    char* argv[] = {program.data(), no_fork.data(), config.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, scratch("bus.log").c_str(), O_WRONLY | O_CREAT, 0644);
    int spawned = posix_spawn(&bus_pid_, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return std::nullopt;
    for (auto deadline = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < deadline;) {
      struct stat info;
      if (stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) return "unix:path=" + socket.string();
      std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
  }

  // The arguments the stand-in xdg-open was given, once it has run.
  std::optional<std::vector<std::string>> opened(std::chrono::milliseconds limit = 10s) {
    for (auto deadline = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < deadline;) {
      if (fs::exists(scratch("opened"))) {
        std::istringstream lines(read(scratch("opened")));
        std::string count;
        std::getline(lines, count);
        std::vector<std::string> arguments;
        for (std::string line; std::getline(lines, line);) arguments.push_back(line);
        // An argument with a line break in it would show here.
        if (count != std::to_string(arguments.size())) arguments.insert(arguments.begin(), "<" + count + " arguments>");
        return arguments;
      }
      std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
  }

  static bool have_bus_daemon() { return fs::exists("/usr/bin/dbus-daemon"); }

  pid_t bus_pid_ = 0;
  std::vector<std::unique_ptr<test::ScopedEnv>> env_;
};

TEST(FileUri, PercentEncodesAllButUnreservedCharactersAndSlashes) {
  const std::pair<const char*, const char*> cases[] = {
      {"/home/u/Videos/Pelko/rec-1.mp4", "file:///home/u/Videos/Pelko/rec-1.mp4"},
      {"/a b/c~d_e.f", "file:///a%20b/c~d_e.f"},
      {"/caf\xC3\xA9/#?%&;'", "file:///caf%C3%A9/%23%3F%25%26%3B%27"},
      {"/bad\xFF", "file:///bad%FF"},
  };
  for (const auto& [path, uri] : cases) EXPECT_EQ(file_uri(path), uri) << path;
}

TEST_F(Reveal, WithoutASessionBusTheFolderIsOpened) {
  // The path need not exist, and reaches the opener as one argument, never through a shell.
  fs::path file = scratch("My Videos") / "it's $(touch pwned); rec 1.mp4";
  EXPECT_EQ(shown(call("reveal_in_explorer", {{"path", file.string()}})), "null");
  EXPECT_EQ(opened(), std::vector<std::string>{scratch("My Videos").string()});
  EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(Reveal, BusWithoutAFileManagerOpensTheFolder) {
  if (!have_bus_daemon()) GTEST_SKIP() << "dbus-daemon is not installed";
  auto address = start_bus(scratch("bus"));
  ASSERT_TRUE(address) << "the bus daemon did not start";
  set("DBUS_SESSION_BUS_ADDRESS", *address);
  EXPECT_EQ(shown(call("reveal_in_explorer", {{"path", (scratch("clips") / "rec-1.mp4").string()}})), "null");
  EXPECT_EQ(opened(), std::vector<std::string>{scratch("clips").string()});
}

TEST_F(Reveal, FileManagerOnTheSessionBusIsAskedToShowTheFile) {
  if (!have_bus_daemon()) GTEST_SKIP() << "dbus-daemon is not installed";
  // The bus named by the environment, and the per-user bus in the runtime folder.
  for (bool from_environment : {true, false}) {
    SCOPED_TRACE(from_environment ? "DBUS_SESSION_BUS_ADDRESS" : "XDG_RUNTIME_DIR/bus");
    fs::path socket = from_environment ? scratch("bus") : scratch("runtime") / "bus";
    auto address = start_bus(socket);
    ASSERT_TRUE(address) << "the bus daemon did not start";
    set("DBUS_SESSION_BUS_ADDRESS", from_environment ? std::optional(*address) : std::nullopt);
    FakeFileManager file_manager(*address);
    ASSERT_TRUE(file_manager.ready()) << file_manager.failure();

    fs::path file = scratch("My Videos") / "rec 1 \xC3\xA9#?%.mp4";
    EXPECT_EQ(shown(call("reveal_in_explorer", {{"path", file.string()}})), "null");
    auto shown_items = file_manager.next_show_items(10s);
    ASSERT_TRUE(shown_items) << "no ShowItems call";
    EXPECT_EQ(shown_items->first,
              std::vector<std::string>{"file://" + scratch("My%20Videos").string() + "/rec%201%20%C3%A9%23%3F%25.mp4"});
    EXPECT_EQ(shown_items->second, "");
    EXPECT_FALSE(opened(300ms)) << "the folder was opened too";

    kill(bus_pid_, SIGTERM);
    waitpid(bus_pid_, nullptr, 0);
    bus_pid_ = 0;
    fs::remove(socket);
  }
}

TEST_F(Reveal, OpenerThatFailsIsReportedInItsOwnWords) {
  const std::pair<std::string, std::string> cases[] = {
      {"echo \"xdg-open: 882: lynx: not found\" >&2\necho \"xdg-open: no method available for opening '$1'\" >&2\n"
       "echo >&2\nexit 3\n",
       "error: xdg-open: no method available for opening '" + scratch("clips").string() + "'"},
      {"exit 4\n", "error: xdg-open ended with status 4"},
      {"kill -KILL $$\n", "error: xdg-open was ended by signal 9"},
  };
  for (const auto& [then, answer] : cases) {
    SCOPED_TRACE(then);
    stand_in_opener(then);
    fs::remove(scratch("opened"));
    EXPECT_EQ(shown(call("reveal_in_explorer", {{"path", (scratch("clips") / "rec-1.mp4").string()}})), answer);
    EXPECT_EQ(opened(), std::vector<std::string>{scratch("clips").string()});
  }
}

TEST_F(Reveal, OpenerStillRunningAfterAWhileHasOpenedTheFolder) {
  // A handler run in the foreground keeps xdg-open going; its pid is kept to end it afterwards.
  stand_in_opener("echo $$ > '" + scratch("opener.pid").string() + "'\nexec /bin/sleep 60\n");
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(shown(call("reveal_in_explorer", {{"path", (scratch("clips") / "rec-1.mp4").string()}})), "null");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  ASSERT_TRUE(opened());
  pid_t opener = std::stoi(read(scratch("opener.pid")));
  EXPECT_EQ(kill(opener, 0), 0) << "the opener had ended";
  kill(opener, SIGKILL);
}

TEST_F(Reveal, OpenerThatCannotStartIsReported) {
  set("PATH", scratch("runtime").string());
  EXPECT_EQ(shown(call("reveal_in_explorer", {{"path", (scratch("clips") / "rec-1.mp4").string()}})),
            "error: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace pelko
