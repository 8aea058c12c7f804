// The real tracker on a real X server, driven by xdotool (XTEST).

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <thread>

#include "recorder/mouse_tracker.h"
#include "support/run_program.h"

// Xlib's macros (None, Bool, Status) clash with ordinary names: it comes last.
// clang-format off
#include <X11/Xlib.h>
// clang-format on

namespace pelko {
namespace {

using namespace std::chrono_literals;
using test::run_program;

// Long enough for a keyboard scan (every 16 ms) to see a key between its press and release.
constexpr auto kSettle = 80ms;

void xdotool(std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  auto result = run_program(args);
  ASSERT_EQ(result.exit_code, 0) << result.output;
  std::this_thread::sleep_for(kSettle);
}

// Clicks and keys land on a window of the test's own, never on the desktop (where the window
// manager would open its menus) or on another program's window.
class TrackerOnDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display (run inside scripts/desktop-session)";
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr) << "cannot open the X display";
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    window_ = XCreateWindow(display_, DefaultRootWindow(display_), 0, 0, 1000, 1000, 0, CopyFromParent, InputOutput,
                            CopyFromParent, CWOverrideRedirect, &attributes);
    XSelectInput(display_, window_, ButtonPressMask | ButtonReleaseMask | KeyPressMask | KeyReleaseMask);
    XMapRaised(display_, window_);
    XSync(display_, False);
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    XSync(display_, False);
    // Start from a known place with nothing held.
    xdotool({"mousemove", "5", "5"});
  }

  void TearDown() override {
    if (display_ == nullptr) return;
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }

  Display* display_ = nullptr;
  Window window_ = 0;
};

TEST_F(TrackerOnDesktop, RecordsPositionsButtonsAndKeys) {
  auto start = std::chrono::steady_clock::now();
  auto stop = std::make_shared<std::atomic<bool>>(false);
  auto tracker = std::async(std::launch::async, mouse_tracker_thread_main, start, stop, true);
  std::this_thread::sleep_for(kSettle);

  xdotool({"mousemove", "100", "200"});
  xdotool({"mousemove", "640", "480"});
  xdotool({"mousedown", "1"});
  xdotool({"mouseup", "1"});
  xdotool({"mousedown", "3"});
  xdotool({"mouseup", "3"});
  for (const char* key : {"a", "b"}) {
    xdotool({"keydown", key});
    xdotool({"keyup", key});
  }
  xdotool({"keydown", "shift"});
  xdotool({"keydown", "1"});
  xdotool({"keyup", "1"});
  xdotool({"keyup", "shift"});
  for (const char* key : {"super", "Right", "semicolon", "bracketleft"}) {
    xdotool({"keydown", key});
    xdotool({"keyup", key});
  }
  *stop = true;
  MouseTrack track = tracker.get();

  auto sample_at = [&](int x, int y, int buttons) {
    for (const auto& s : track.samples) {
      if (s.x == x && s.y == y && s.buttons == buttons) return true;
    }
    return false;
  };
  EXPECT_TRUE(sample_at(5, 5, 0));
  EXPECT_TRUE(sample_at(100, 200, 0));
  EXPECT_TRUE(sample_at(640, 480, 0));
  EXPECT_TRUE(sample_at(640, 480, 1));
  EXPECT_TRUE(sample_at(640, 480, 2));
  for (std::size_t i = 1; i < track.samples.size(); ++i) EXPECT_LE(track.samples[i - 1].t, track.samples[i].t);

  ASSERT_EQ(track.clicks.size(), 2u);
  EXPECT_EQ(track.clicks[0], (ClickEvent{track.clicks[0].t, 640, 480, 0}));
  EXPECT_EQ(track.clicks[1], (ClickEvent{track.clicks[1].t, 640, 480, 1}));
  EXPECT_LT(track.clicks[0].t, track.clicks[1].t);

  std::vector<std::pair<std::string, int>> keys;
  for (const auto& k : track.keys) keys.emplace_back(k.key, k.mods);
  EXPECT_EQ(keys, (std::vector<std::pair<std::string, int>>{
                      {"A", 0}, {"B", 0}, {"Shift", 4}, {"1", 4}, {"Win", 8}, {"\u2192", 0}, {";", 0}, {"[", 0}}));
}

TEST_F(TrackerOnDesktop, KeystrokesOffRecordsPointerOnly) {
  auto stop = std::make_shared<std::atomic<bool>>(false);
  auto tracker =
      std::async(std::launch::async, mouse_tracker_thread_main, std::chrono::steady_clock::now(), stop, false);
  std::this_thread::sleep_for(kSettle);
  xdotool({"keydown", "a"});
  xdotool({"keyup", "a"});
  xdotool({"mousemove", "300", "301"});
  *stop = true;
  MouseTrack track = tracker.get();
  EXPECT_TRUE(track.keys.empty());
  ASSERT_FALSE(track.samples.empty());
  EXPECT_EQ(track.samples.back().x, 300);
  EXPECT_EQ(track.samples.back().y, 301);
}

}  // namespace
}  // namespace pelko
