// Capture sources on the X server and window manager of scripts/desktop-session.
#include <gtest/gtest.h>

#include "recorder/sources.h"
#include "support/commands.h"
// Xlib's macros (Status, None) come after the program's headers.
#include "support/x11_client.h"

namespace pelko {
namespace {

// One client connection for the suite: window ids of a closed connection come back on the next
// one, and a window manager still letting go of the old window would take the new one with it.
class SourcesOnX11 : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || std::getenv("PELKO_DESKTOP_SESSION") == nullptr) return;
    client_ = std::make_unique<test::X11Client>(display);
    app_ = test::make_app().release();
  }
  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
    client_.reset();
  }

  void SetUp() override {
    if (!client_) GTEST_SKIP() << "needs the X server and window manager of scripts/desktop-session";
    ASSERT_TRUE(client_->connected()) << "cannot open display " << std::getenv("DISPLAY");
  }

  void TearDown() override {
    for (Window window : created_) client_->destroy(window);
    EXPECT_TRUE(test::wait_until([&] {
      return std::ranges::none_of(created_, [&](Window window) { return client_->managed(window); });
    })) << "the window manager kept a destroyed window";
  }

  // Maps the windows and waits until the window manager shows them.
  std::vector<Window> show(const std::vector<test::WindowSpec>& specs) {
    std::vector<Window> windows;
    for (const auto& spec : specs) windows.push_back(client_->create(spec));
    created_.insert(created_.end(), windows.begin(), windows.end());
    for (std::size_t i = 0; i < specs.size(); ++i) {
      if (!specs[i].map) continue;
      EXPECT_TRUE(test::wait_until([&] { return client_->managed(windows[i]) && client_->viewable(windows[i]); }))
          << "window " << i << " was not shown";
    }
    return windows;
  }

  void destroy(Window window) {
    client_->destroy(window);
    std::erase(created_, window);
  }

  Result<json> call(const std::string& command, json args = json::object()) {
    return test::call(*app_, command, std::move(args));
  }

  static inline App* app_ = nullptr;
  static inline std::unique_ptr<test::X11Client> client_;
  std::vector<Window> created_;
};

TEST_F(SourcesOnX11, ListsExactlyTheCapturableWindows) {
  struct Case {
    test::WindowSpec spec;
    bool listed;
  };
  std::vector<Case> cases = {
      {{.x = 40, .y = 50, .width = 200, .height = 150, .title = "Smallest listed"}, true},
      {{.width = 199, .height = 400, .title = "Too narrow"}, false},
      {{.width = 400, .height = 149, .title = "Too low"}, false},
      {{.title = "Pelko"}, false},
      {{.x = 300, .y = 260, .width = 420, .height = 310, .title = " Pelko"}, true},
      {{.title = "   "}, false},
      {{.title = ""}, false},
      {{.x = 500, .y = 120, .width = 320, .height = 240, .legacy_title = "Caf\xE9"}, true},
      {{.title = "Palette", .type = "_NET_WM_WINDOW_TYPE_UTILITY"}, false},
      {{.title = "Toolbar", .type = "_NET_WM_WINDOW_TYPE_TOOLBAR"}, false},
      {{.title = "Menu", .type = "_NET_WM_WINDOW_TYPE_MENU"}, false},
      {{.title = "Splash", .type = "_NET_WM_WINDOW_TYPE_SPLASH"}, false},
      {{.title = "Off the task bar", .skip_taskbar = true}, false},
      {{.title = "Never mapped", .map = false}, false},
  };
  std::vector<test::WindowSpec> specs;
  for (const auto& c : cases) specs.push_back(c.spec);
  std::vector<Window> windows = show(specs);

  auto entries = call("list_windows");
  ASSERT_TRUE(entries) << entries.error();
  std::map<Window, json> listed;
  for (const auto& entry : *entries) listed[entry["hwnd"].get<Window>()] = entry;

  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& spec = cases[i].spec;
    std::string what = spec.title.value_or(spec.legacy_title.value_or("?"));
    ASSERT_EQ(listed.contains(windows[i]), cases[i].listed) << "window '" << what << "'";
    if (!cases[i].listed) continue;
    const json& entry = listed[windows[i]];
    EXPECT_EQ(entry["x"], spec.x) << what;
    EXPECT_EQ(entry["y"], spec.y) << what;
    EXPECT_EQ(entry["width"], spec.width) << what;
    EXPECT_EQ(entry["height"], spec.height) << what;
  }
  EXPECT_EQ(listed[windows[4]]["title"], " Pelko");
  EXPECT_EQ(listed[windows[7]]["title"], "Caf\xC3\xA9");
}

TEST_F(SourcesOnX11, ListsTheTopmostWindowFirst) {
  std::vector<Window> windows = show({{.title = "Opened first"}, {.title = "Opened second"}});
  ASSERT_TRUE(test::wait_until([&] {
    auto stacking = client_->stacking();
    auto first = std::ranges::find(stacking, windows[0]);
    auto second = std::ranges::find(stacking, windows[1]);
    return first != stacking.end() && second != stacking.end() && first < second;
  })) << "the window manager did not stack the second window above the first";
  auto entries = call("list_windows");
  ASSERT_TRUE(entries) << entries.error();
  std::vector<Window> ours;
  for (const auto& entry : *entries) {
    auto hwnd = entry["hwnd"].get<Window>();
    if (hwnd == windows[0] || hwnd == windows[1]) ours.push_back(hwnd);
  }
  EXPECT_EQ(ours, (std::vector<Window>{windows[1], windows[0]}));
}

TEST_F(SourcesOnX11, WindowRectFollowsTheWindow) {
  std::vector<Window> windows = show({{.x = 120, .y = 90, .width = 100, .height = 100, .title = "Tiny"},
                                      {.title = "About to close"},
                                      {.title = "About to hide"},
                                      {.title = "Tool", .type = "_NET_WM_WINDOW_TYPE_UTILITY"}});
  Window child = client_->create({.x = 5, .y = 5, .width = 300, .height = 200}, windows[0]);

  EXPECT_EQ(call("window_rect", {{"hwnd", windows[0]}}),
            json::parse(R"({"x": 120, "y": 90, "width": 100, "height": 100})"));

  destroy(windows[1]);
  client_->unmap(windows[2]);
  ASSERT_TRUE(test::wait_until([&] { return !client_->viewable(windows[2]); }));
  const std::pair<const char*, Window> gone[] = {
      {"destroyed", windows[1]}, {"hidden", windows[2]}, {"tool window", windows[3]}, {"child window", child}};
  for (const auto& [what, window] : gone) {
    auto answer = call("window_rect", {{"hwnd", window}});
    ASSERT_FALSE(answer) << what;
    EXPECT_EQ(answer.error(), "window is gone") << what;
  }
}

TEST_F(SourcesOnX11, MonitorOfTheSession) {
  auto entries = call("list_monitors");
  ASSERT_TRUE(entries) << entries.error();
  EXPECT_EQ(*entries, json::parse(R"([{"index": 1, "name": "Display 1", "width": 1920, "height": 1080,
    "x": 0, "y": 0, "workX": 0, "workY": 0, "workWidth": 1920, "workHeight": 1080, "isPrimary": true}])"));
}

}  // namespace
}  // namespace pelko
