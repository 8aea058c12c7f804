#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "lib/window_commands.h"
#include "support/commands.h"
#include "support/scratch.h"

namespace pelko {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

WindowInfo info(App& app, const std::string& label) { return *app.shell().info(label); }

TEST(WindowCommands, ShowStudioRestoresAndFocusesAMinimizedHiddenMain) {
  auto app = test::make_app();
  ASSERT_TRUE(app->shell().minimize("main"));
  ASSERT_FALSE(info(*app, "main").visible);
  auto answer = test::call(*app, "show_studio");
  ASSERT_TRUE(answer.has_value()) << answer.error();
  EXPECT_EQ(*answer, nullptr);
  WindowInfo main = info(*app, "main");
  EXPECT_TRUE(main.visible);
  EXPECT_FALSE(main.minimized);
  EXPECT_TRUE(main.focused);
  EXPECT_TRUE(info(*app, "launcher").visible) << "the launcher is not touched";
}

TEST(WindowCommands, MissingWindowsAnswerNullAndNothingIsCreated) {
  auto app = test::make_app();
  ASSERT_TRUE(app->shell().destroy("main"));
  ASSERT_TRUE(app->shell().destroy("launcher"));
  for (const char* command : {"show_studio", "show_launcher", "hide_launcher"}) {
    auto answer = test::call(*app, command);
    ASSERT_TRUE(answer.has_value()) << command;
    EXPECT_EQ(*answer, nullptr) << command;
  }
  EXPECT_TRUE(app->shell().labels().empty());
}

TEST(WindowCommands, HideAndShowLauncher) {
  auto app = test::make_app();
  ASSERT_TRUE(test::call(*app, "hide_launcher").has_value());
  EXPECT_FALSE(info(*app, "launcher").visible);
  ASSERT_TRUE(test::call(*app, "show_launcher").has_value());
  EXPECT_TRUE(info(*app, "launcher").visible);
  EXPECT_TRUE(info(*app, "launcher").focused);
}

TEST(WindowCommands, ExcludeFromCaptureFindsLabelsExactly) {
  auto app = test::make_app();
  auto wrong_case = test::call(*app, "exclude_window_from_capture", {{"label", "Launcher"}});
  ASSERT_FALSE(wrong_case.has_value());
  EXPECT_EQ(wrong_case.error(), "no window 'Launcher'");
  auto missing = test::call(*app, "exclude_window_from_capture", json::object());
  ASSERT_FALSE(missing.has_value());
  EXPECT_NE(missing.error().find("label"), std::string::npos);

  std::uint64_t main_handle = *app->shell().native_handle("main");
  EXPECT_FALSE(app->excluded_windows().contains(main_handle));
  for (int twice = 0; twice < 2; ++twice) {
    auto answer = test::call(*app, "exclude_window_from_capture", {{"label", "main"}});
    ASSERT_TRUE(answer.has_value()) << answer.error();
  }
  EXPECT_TRUE(app->excluded_windows().contains(main_handle));
  // A destroyed window leaves the set: its id may come back as another program's window.
  ASSERT_TRUE(app->shell().destroy("main"));
  EXPECT_FALSE(app->excluded_windows().contains(main_handle));
}

TEST(WindowCommands, SetupBrandsEveryWindowAndExcludesTheLauncher) {
  auto app = test::make_app();
  ASSERT_TRUE(setup(*app));
  EXPECT_TRUE(info(*app, "main").icon_set);
  EXPECT_TRUE(info(*app, "launcher").icon_set);
  EXPECT_TRUE(app->excluded_windows().contains(*app->shell().native_handle("launcher")));
  EXPECT_FALSE(app->excluded_windows().contains(*app->shell().native_handle("main")));
}

TEST(WindowCommands, BrandWindowActsOnTheCallingWindow) {
  auto app = test::make_app();
  ASSERT_TRUE(test::call(*app, "brand_window", json::object(), "launcher").has_value());
  EXPECT_TRUE(info(*app, "launcher").icon_set);
  EXPECT_FALSE(info(*app, "main").icon_set);
  EXPECT_FALSE(test::call(*app, "brand_window", json::object(), "no-such-window").has_value());
}

TEST(OpenUrl, OnlyWebPagesAndLocalPagesWithAPort) {
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://example.com/download", true}, {"https://", true},
      {"http://localhost:5173/", true},       {"http://127.0.0.1:8080", true},
      {"HTTPS://example.com", false},         {"Https://example.com", false},
      {"http://example.com", false},          {"http://localhost", false},
      {"http://localhost/", false},           {"http://127.0.0.1/x", false},
      {"file:///etc/passwd", false},          {"javascript:alert(1)", false},
      {" https://example.com", false},        {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_allowed_url(c.url), c.allowed) << c.url;
}

// A stand-in xdg-open first on PATH records the arguments it was started with.
class OpenUrlSpawn : public ::testing::Test {
 protected:
  OpenUrlSpawn() {
    dir_ = scratch_.path();
    record_ = dir_ / "args";
    std::ofstream script(dir_ / "xdg-open");
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record_.string() << "'\n";
    script.close();
    fs::permissions(dir_ / "xdg-open", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    path_.set(dir_.string() + ":" + (path != nullptr ? path : ""));
  }
  std::string recorded() {
    for (int i = 0; i < 200 && !fs::exists(record_); ++i) std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(20ms);
    std::ifstream in(record_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  test::ScratchFolder scratch_{"pelko-open"};
  test::ScopedEnv path_{"PATH"};
  fs::path dir_, record_;
};

TEST_F(OpenUrlSpawn, TheAddressIsOneArgumentAndNeverShellText) {
  auto app = test::make_app();
  std::string url = "https://example.com/a b;$(touch " + (dir_ / "pwned").string() + ")&x='1'";
  auto answer = test::call(*app, "open_url", {{"url", url}});
  ASSERT_TRUE(answer.has_value()) << answer.error();
  EXPECT_EQ(recorded(), url + "\n");
  EXPECT_FALSE(fs::exists(dir_ / "pwned"));

  auto refused = test::call(*app, "open_url", {{"url", "http://example.com"}});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "only web pages can be opened");
}

TEST(OpenUrlSpawnFailure, AnswersTheSystemText) {
  Result<json> answer = fail("not called");
  {
    test::ScopedEnv path("PATH", "/nonexistent");
    auto app = test::make_app();
    answer = test::call(*app, "open_url", {{"url", "https://example.com"}});
  }
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error(), "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace pelko
