// The real tracker on a real X server, driven by xdotool (XTEST).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/input.h"
#include "recorder/mouse_tracker.h"
#include "support/run_program.h"

// Xlib's macros (None, Bool, Status) clash with ordinary names: it comes last.
// clang-format off
#include <X11/Xlib.h>
#include "support/x11_client.h"
// clang-format on

namespace pelko {
namespace {

using test::run_program;
using test::wait_until;

// The tracker scans the keyboard on every fourth pass over the pointer.
constexpr std::uint64_t kPassesPerKeyScan = 4;

struct ReadCounts {
  std::atomic<std::uint64_t> pointer{0};
  std::atomic<std::uint64_t> keys{0};
};

// The desktop's input with each finished read counted, so that the test waits until the
// tracker has read a state instead of hoping that a fixed time was long enough.
class CountedInput final : public InputSource {
 public:
  CountedInput(std::unique_ptr<InputSource> inner, ReadCounts& counts) : inner_(std::move(inner)), counts_(counts) {}

  std::optional<PointerState> pointer() override {
    auto state = inner_->pointer();
    ++counts_.pointer;
    return state;
  }

  KeyStates key_states() override {
    KeyStates states = inner_->key_states();
    ++counts_.keys;
    return states;
  }

 private:
  std::unique_ptr<InputSource> inner_;
  ReadCounts& counts_;
};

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
    desktop_ = open_input_source();
    // Start from a known place with nothing held.
    xdotool({"mousemove", "5", "5"}, [this] { return pointer_is(5, 5, 0); });
  }

  void TearDown() override {
    // Ends the tracker of a test that stopped half-way; the future's destructor joins it.
    stop_ = true;
    if (display_ == nullptr) return;
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }

  // The tracker as the recorder's thread runs it, on the desktop's input; back once it has
  // taken its first sample.
  void start_tracker(bool keystrokes) {
    keystrokes_ = keystrokes;
    start_ = std::chrono::steady_clock::now();
    tracker_ = std::async(std::launch::async, [this, keystrokes] {
      CountedInput input(open_input_source(), reads_);
      return track_mouse(input, start_, stop_, keystrokes);
    });
    tracker_read_pointer();
  }

  MouseTrack stop_tracker() {
    stop_ = true;
    return tracker_.get();
  }

  // Runs xdotool and waits until the desktop shows what it did.
  void xdotool(std::vector<std::string> args, const std::function<bool()>& landed) {
    if (HasFatalFailure()) return;  // one timeout per test, not one per remaining step
    args.insert(args.begin(), "xdotool");
    auto result = run_program(args);
    ASSERT_EQ(result.exit_code, 0) << result.output;
    ASSERT_TRUE(wait_until(landed)) << "the desktop does not show `" << args[1] << " " << args[2] << "` after 5 s";
  }

  bool pointer_is(int x, int y, std::uint8_t buttons) {
    auto state = desktop_->pointer();
    return state && state->x == x && state->y == y && state->buttons == buttons;
  }

  bool pointer_buttons_are(std::uint8_t buttons) {
    auto state = desktop_->pointer();
    return state && state->buttons == buttons;
  }

  void move(int x, int y) {
    xdotool({"mousemove", std::to_string(x), std::to_string(y)}, [&] { return pointer_is(x, y, 0); });
    tracker_read_pointer();
  }

  // xdotool's button number and the bit the tracker sees for it.
  void click(int number, std::uint8_t bit) {
    xdotool({"mousedown", std::to_string(number)}, [&] { return pointer_buttons_are(bit); });
    tracker_read_pointer();
    xdotool({"mouseup", std::to_string(number)}, [&] { return pointer_buttons_are(0); });
    tracker_read_pointer();
  }

  // xdotool's key name and the virtual-key code the desktop reports for it.
  void key(bool down, const char* name, std::uint8_t code) {
    xdotool({down ? "keydown" : "keyup", name}, [&] { return desktop_->key_states().test(code) == down; });
    tracker_read_keys();
  }

  void tap(const char* name, std::uint8_t code) {
    key(true, name, code);
    key(false, name, code);
  }

  // `reads` more reads, at least two: the last began after the one before it had returned, so
  // after the state landed.
  void await_reads(const std::atomic<std::uint64_t>& count, std::uint64_t reads, const char* what) {
    if (HasFatalFailure()) return;
    std::uint64_t until = count.load() + reads;
    ASSERT_TRUE(wait_until([&] { return count.load() >= until; }))
        << "the tracker did not read " << what << " " << reads << " times within 5 s";
  }

  void tracker_read_pointer() { await_reads(reads_.pointer, 2, "the pointer"); }

  // Without keystrokes, as many passes as would hold two keyboard scans.
  void tracker_read_keys() {
    if (keystrokes_) {
      await_reads(reads_.keys, 2, "the keyboard");
    } else {
      await_reads(reads_.pointer, 2 * kPassesPerKeyScan, "the pointer");
    }
  }

  Display* display_ = nullptr;
  Window window_ = 0;
  std::unique_ptr<InputSource> desktop_;
  ReadCounts reads_;
  std::atomic<bool> stop_{false};
  bool keystrokes_ = false;
  std::chrono::steady_clock::time_point start_;
  std::future<MouseTrack> tracker_;
};

TEST_F(TrackerOnDesktop, RecordsPositionsButtonsAndKeys) {
  start_tracker(true);

  move(100, 200);
  move(640, 480);
  click(1, kLeftButton);
  click(3, kRightButton);
  tap("a", 0x41);
  tap("b", 0x42);
  key(true, "shift", 0x10);
  tap("1", 0x31);
  key(false, "shift", 0x10);
  tap("super", 0x5B);
  tap("Right", 0x27);
  tap("semicolon", 0xBA);
  tap("bracketleft", 0xDB);
  MouseTrack track = stop_tracker();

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
  start_tracker(false);
  tap("a", 0x41);
  move(300, 301);
  MouseTrack track = stop_tracker();
  EXPECT_TRUE(track.keys.empty());
  ASSERT_FALSE(track.samples.empty());
  EXPECT_EQ(track.samples.back().x, 300);
  EXPECT_EQ(track.samples.back().y, 301);
}

}  // namespace
}  // namespace pelko
