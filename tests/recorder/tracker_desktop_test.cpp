// The real tracker on a real X server, driven by xdotool (XTEST).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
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

// The answers the tracker has taken, and when the latest of them was asked for.
struct Taken {
  std::atomic<std::uint64_t> count{0};
  std::atomic<std::chrono::steady_clock::rep> last_asked{0};
};

struct TakenCounts {
  Taken pointer;
  Taken keys;
};

// The desktop's input with each answer taken counted, so that the test waits until the tracker
// has read a state instead of hoping that a fixed time was long enough.
class CountedInput final : public InputSource {
 public:
  CountedInput(std::unique_ptr<InputSource> inner, TakenCounts& counts) : inner_(std::move(inner)), counts_(counts) {}

  void ask(bool keys) override { inner_->ask(keys); }

  std::optional<InputReading> take(bool wait) override {
    auto reading = inner_->take(wait);
    if (reading) {
      count(counts_.pointer, *reading);
      if (reading->keys) count(counts_.keys, *reading);
    }
    return reading;
  }

 private:
  static void count(Taken& taken, const InputReading& reading) {
    ++taken.count;
    taken.last_asked = reading.asked_at.time_since_epoch().count();
  }

  std::unique_ptr<InputSource> inner_;
  TakenCounts& counts_;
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
      CountedInput input(open_input_source(), taken_);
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
    auto state = read_now(*desktop_, false).pointer;
    return state && state->x == x && state->y == y && state->buttons == buttons;
  }

  bool pointer_buttons_are(std::uint8_t buttons) {
    auto state = read_now(*desktop_, false).pointer;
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
    xdotool({down ? "keydown" : "keyup", name}, [&] { return key_is(code, down); });
    tracker_read_keys();
  }

  bool key_is(std::uint8_t code, bool down) { return read_now(*desktop_, true).keys->test(code) == down; }

  void tap(const char* name, std::uint8_t code) {
    key(true, name, code);
    key(false, name, code);
  }

  // `reads` answers taken that were asked for after this call: each shows the desktop as it was
  // after what the test did before, whatever it does next.
  void await_answers(const Taken& taken, std::uint64_t reads, const char* what) {
    if (HasFatalFailure()) return;
    auto since = std::chrono::steady_clock::now().time_since_epoch().count();
    ASSERT_TRUE(wait_until([&] { return taken.last_asked.load() >= since; }))
        << "the tracker took no answer about " << what << " asked for within 5 s";
    std::uint64_t until = taken.count.load() + reads - 1;
    ASSERT_TRUE(wait_until([&] { return taken.count.load() >= until; }))
        << "the tracker did not take " << reads << " answers about " << what << " within 5 s";
  }

  void tracker_read_pointer() { await_answers(taken_.pointer, 1, "the pointer"); }

  // Without keystrokes, as many passes as would hold two keyboard scans.
  void tracker_read_keys() {
    if (keystrokes_) {
      await_answers(taken_.keys, 1, "the keyboard");
    } else {
      await_answers(taken_.pointer, 2 * kPassesPerKeyScan, "the pointer");
    }
  }

  Display* display_ = nullptr;
  Window window_ = 0;
  std::unique_ptr<InputSource> desktop_;
  TakenCounts taken_;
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

// The desktop's input itself: an answer shows the desktop as it was when asked for, however late
// it is taken. A source's first ask of the pointer, and of the keyboard, always asks the desktop.
TEST_F(TrackerOnDesktop, AnAnswerShowsTheDesktopAsItWasAtItsAsk) {
  auto input = open_input_source();
  xdotool({"mousemove", "50", "60"}, [this] { return pointer_is(50, 60, 0); });
  xdotool({"mousedown", "1"}, [this] { return pointer_buttons_are(kLeftButton); });

  auto before_first = std::chrono::steady_clock::now();
  input->ask(false);
  auto after_first = std::chrono::steady_clock::now();
  xdotool({"mouseup", "1"}, [this] { return pointer_buttons_are(0); });
  xdotool({"keydown", "a"}, [this] { return key_is(0x41, true); });
  input->ask(true);
  xdotool({"keyup", "a"}, [this] { return key_is(0x41, false); });
  xdotool({"mousemove", "70", "80"}, [this] { return pointer_is(70, 80, 0); });

  auto first = input->take(true);
  auto second = input->take(true);
  ASSERT_TRUE(first && second);
  EXPECT_FALSE(input->take(true)) << "an answer for an ask never made";
  ASSERT_TRUE(first->pointer && second->pointer);
  EXPECT_EQ(std::tuple(first->pointer->x, first->pointer->y, first->pointer->buttons), std::tuple(50, 60, 1));
  EXPECT_GE(first->asked_at, before_first);
  EXPECT_LE(first->asked_at, after_first);
  EXPECT_FALSE(first->keys) << "the keyboard was not asked for";
  EXPECT_EQ(std::pair(second->pointer->x, second->pointer->y), std::pair(50, 60));
  ASSERT_TRUE(second->keys);
  EXPECT_TRUE(second->keys->test(0x41));
}

// The server tells every client of a keyboard mapping change, asked or not: the source reads past
// what it did not ask for, to the raw events and replies behind it.
TEST_F(TrackerOnDesktop, ReadsPastEventsEveryClientIsSent) {
  auto input = open_input_source();
  ASSERT_TRUE(read_now(*input, false).pointer);

  // The last keycode bound again to what it has: a change only in name, told all the same.
  int min_keycode = 0;
  int max_keycode = 0;
  XDisplayKeycodes(display_, &min_keycode, &max_keycode);
  int per_keycode = 0;
  KeySym* keysyms = XGetKeyboardMapping(display_, static_cast<KeyCode>(max_keycode), 1, &per_keycode);
  ASSERT_NE(keysyms, nullptr);
  XChangeKeyboardMapping(display_, max_keycode, per_keycode, keysyms, 1);
  XFree(keysyms);
  XSync(display_, False);

  // Checked on the test's own connection, not through a source like the one under test.
  auto left_held = [this] {
    Window root = 0;
    Window child = 0;
    int root_x = 0, root_y = 0, x = 0, y = 0;
    unsigned int mask = 0;
    XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &root_x, &root_y, &x, &y, &mask);
    return (mask & Button1Mask) != 0;
  };
  xdotool({"mousedown", "1"}, left_held);
  bool pressed = wait_until([&] {
    input->ask(false);
    while (auto reading = input->take(false)) {
      if (reading->pointer && reading->pointer->buttons == kLeftButton) return true;
    }
    return false;
  });
  xdotool({"mouseup", "1"}, [&] { return !left_held(); });
  EXPECT_TRUE(pressed) << "the source never heard of the press after the change";
}

TEST_F(TrackerOnDesktop, AnswersComeInWithLaterAsksWithoutWaiting) {
  // The tracker waits only once stopped: answers that came in only then would pile up.
  auto input = open_input_source();
  input->ask(true);
  std::optional<InputReading> first;
  ASSERT_TRUE(wait_until([&] {
    input->ask(false);
    first = input->take(false);
    return first.has_value();
  })) << "no answer came in with the asks of 5 s";
  EXPECT_TRUE(first->keys) << "not the first ask's answer";
  ASSERT_TRUE(first->pointer);
  EXPECT_EQ(std::pair(first->pointer->x, first->pointer->y), std::pair(5, 5));
}

}  // namespace
}  // namespace pelko
