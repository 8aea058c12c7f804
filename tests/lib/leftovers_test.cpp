// What runs that were killed leave behind, and the next start that clears it away.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "lib/files.h"
#include "lib/files_fixture.h"
#include "support/headless_program.h"

namespace pelko {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using test::FilesTest;

class Leftovers : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    fs::create_directories(runtime());
    fs::permissions(runtime(), fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime().c_str(), 1);
  }

  void TearDown() override {
    for (pid_t pid : children_) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    if (saved_runtime_) setenv("XDG_RUNTIME_DIR", saved_runtime_->c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
    FilesTest::TearDown();
  }

  fs::path runtime() const { return scratch("runtime"); }

  // A process that runs until the test ends.
  pid_t live_process() {
    pid_t pid = ::fork();
    if (pid == 0) {
      for (;;) ::pause();
    }
    children_.push_back(pid);
    return pid;
  }

  // Writes the project over and over until a kill -9 lands while a temporary file is there;
  // answers the dead writer's id and the temporary's name.
  std::pair<pid_t, std::string> kill_during_a_write() {
    const std::string content(32 << 20, 'p');
    for (int attempt = 0; attempt < 5; ++attempt) {
      pid_t writer = ::fork();
      if (writer == 0) {
        for (;;) (void)write_recording_text("rec-1.project.json", content);
      }
      std::string prefix = ".pelko-write-" + std::to_string(writer) + "-";
      auto deadline = std::chrono::steady_clock::now() + 20s;
      while (std::chrono::steady_clock::now() < deadline && !temporary_of(prefix)) std::this_thread::yield();
      ::kill(writer, SIGKILL);
      ::waitpid(writer, nullptr, 0);
      if (auto left = temporary_of(prefix)) return {writer, *left};
    }
    ADD_FAILURE() << "no kill landed during a write";
    return {};
  }

  std::optional<std::string> temporary_of(const std::string& prefix) const {
    std::error_code error;
    for (fs::directory_iterator it(folder(), error), end; !error && it != end; it.increment(error)) {
      std::string name = it->path().filename().string();
      if (name.starts_with(prefix)) return name;
    }
    return std::nullopt;
  }

  // `pelko --headless` on this home and runtime folder, until it is ready; its secret file.
  fs::path start_program() {
    fs::path out = scratch("pelko.out");
    pid_t pid = test::start_headless(PELKO_BINARY, out);
    EXPECT_NE(pid, 0);
    if (pid != 0) children_.push_back(pid);
    return test::ready_lines(out, 20s).second;
  }

 private:
  std::vector<pid_t> children_;
  std::optional<std::string> saved_runtime_ = [] {
    const char* value = std::getenv("XDG_RUNTIME_DIR");
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  }();
};

TEST_F(Leftovers, TheNextStartRemovesWhatDeadProcessesLeftAndKeepsTheLiving) {
  auto [dead, temporary] = kill_during_a_write();
  ASSERT_FALSE(temporary.empty());
  pid_t live = live_process();
  const std::string live_temporary = ".pelko-write-" + std::to_string(live) + "-0.tmp";
  write(folder() / live_temporary, "still being written");
  write(runtime() / ("pelko-" + std::to_string(dead) + ".secret"), "stale");
  write(runtime() / ("pelko-" + std::to_string(live) + ".secret"), "live");
  // Only names of exactly that form are ours to remove.
  const std::vector<std::string> others = {".pelko-write-" + std::to_string(dead) + ".tmp",
                                           "pelko-" + std::to_string(dead) + ".secret.bak", "pelko-x.secret"};
  for (const auto& name : others) write(folder() / name, "x"), write(runtime() / name, "x");

  std::set<std::string> expected_folder = names_in(folder());
  ASSERT_EQ(expected_folder.erase(temporary), 1u);
  std::set<std::string> expected_runtime = names_in(runtime());
  ASSERT_EQ(expected_runtime.erase("pelko-" + std::to_string(dead) + ".secret"), 1u);

  fs::path own_secret = start_program();
  ASSERT_FALSE(own_secret.empty());
  expected_runtime.insert(own_secret.filename().string());

  EXPECT_EQ(names_in(folder()), expected_folder);
  std::set<std::string> in_runtime = names_in(runtime());
  // The running copy's single-instance socket.
  std::erase_if(in_runtime, [](const std::string& name) { return name.ends_with(".sock"); });
  EXPECT_EQ(in_runtime, expected_runtime);
  EXPECT_EQ(read(folder() / live_temporary), "still being written");
}

}  // namespace
}  // namespace pelko
