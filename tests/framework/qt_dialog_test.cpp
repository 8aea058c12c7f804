// The desktop shell's file dialogs on the X server of scripts/desktop-session, answered by
// typing into them as a user would (xdotool).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/shell_qt/qt_shell.h"
#include "support/scratch.h"

namespace pelko {
namespace {

namespace fs = std::filesystem;

// Runs a command without a shell in between; true when it exits with 0.
bool run(const std::vector<std::string>& args) {
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Step {
  FileDialogRequest request;
  std::vector<std::vector<std::string>> keys;  // xdotool commands after the dialog has the focus
  FileDialogPaths expected;
};

TEST(QtFileDialog, AnswersWhatTheUserChoseAndNoneWhenCancelled) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display (run inside scripts/desktop-session)";
  ::unsetenv("QT_QPA_PLATFORMTHEME");  // Qt's own dialog, the same on every machine

  test::ScratchFolder scratch("pelko-dialog");
  const fs::path& dir = scratch.path();
  for (const char* name : {"sky.png", "logo.png"}) std::ofstream(dir / name) << "png";

  auto open = [&](std::string title, bool multiple) {
    FileDialogRequest r;
    r.title = std::move(title);
    r.filters = {{"Images", {"png", "jpg"}}};
    r.default_path = dir.string();
    r.multiple = multiple;
    r.parent = "main";
    return r;
  };
  auto save = [&](std::string title, std::string default_path) {
    FileDialogRequest r = open(std::move(title), false);
    r.save = true;
    r.filters = {{"Pelko style preset", {"json"}}};
    r.default_path = std::move(default_path);
    return r;
  };
  FileDialogRequest unparented = open("Pelko test: cancel", false);
  unparented.parent = "";
  using Keys = std::vector<std::vector<std::string>>;
  std::vector<Step> steps = {
      {open("Pelko test: open one", false), Keys{{"type", "sky.png"}, {"key", "Return"}},
       std::vector<std::string>{(dir / "sky.png").string()}},
      {open("Pelko test: open two", true), Keys{{"type", "\"sky.png\" \"logo.png\""}, {"key", "Return"}},
       std::vector<std::string>{(dir / "sky.png").string(), (dir / "logo.png").string()}},
      {save("Pelko test: save default", (dir / "pelko-style.json").string()), Keys{{"key", "Return"}},
       std::vector<std::string>{(dir / "pelko-style.json").string()}},
      {save("Pelko test: save typed", (dir / "pelko-style.json").string()),
       Keys{{"key", "ctrl+a"}, {"type", "calm"}, {"key", "Return"}},
       std::vector<std::string>{(dir / "calm.json").string()}},
      {unparented, Keys{{"key", "Escape"}}, std::nullopt},
  };

  static int argc = 1;
  static char name[] = "pelko_qt_dialog_tests";
  static char* argv[] = {name, nullptr};
  std::unique_ptr<Shell> shell = make_qt_shell(argc, argv);

  std::vector<Result<FileDialogPaths>> answers;
  std::vector<std::thread> typists;
  std::atomic<std::size_t> answered{0};
  std::atomic<bool> typing_failed{false};
  std::function<void(std::size_t)> next = [&](std::size_t i) {
    if (i == steps.size()) {
      shell->request_exit(0);
      return;
    }
    shell->file_dialog(steps[i].request, [&, i](Result<FileDialogPaths> answer) {
      answers.push_back(std::move(answer));
      ++answered;
      shell->post([&, i] { next(i + 1); });
    });
    typists.emplace_back([&, i] {
      std::string title = "^" + steps[i].request.title + "$";
      if (!run({"timeout", "20", "xdotool", "search", "--sync", "--name", title, "windowactivate", "--sync"})) {
        typing_failed = true;
        shell->post([&] { shell->request_exit(1); });
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      for (std::vector<std::string> command : steps[i].keys) {
        command.insert(command.begin(), "xdotool");
        if (command[1] == "type") command.insert(command.begin() + 2, {"--delay", "30"});
        run(command);
      }
    });
  };
  std::thread watchdog([&, deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90)] {
    while (answered < steps.size() && !typing_failed && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (answered < steps.size()) shell->request_exit(2);
  });

  int code = shell->run_loop([&] {
    WindowOptions main;
    main.label = "main";
    main.title = "Pelko";
    main.width = 900;
    main.height = 600;
    main.center = true;
    ASSERT_TRUE(shell->create_window(main));
    next(0);
  });
  watchdog.join();
  for (std::thread& t : typists) t.join();
  shell.reset();

  ASSERT_EQ(code, 0) << (typing_failed ? "a dialog never appeared" : "the dialogs were not all answered");
  ASSERT_EQ(answers.size(), steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(steps[i].request.title);
    ASSERT_TRUE(answers[i].has_value()) << answers[i].error();
    EXPECT_EQ(*answers[i], steps[i].expected);
  }
}

}  // namespace
}  // namespace pelko
