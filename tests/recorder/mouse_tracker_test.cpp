#include "recorder/mouse_tracker.h"

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <set>
#include <vector>

namespace pelko {
namespace {

using namespace std::chrono_literals;

// What the desktop shows during one pass of the tracker.
struct Pass {
  std::optional<PointerState> pointer;
  std::set<std::uint8_t> keys;
};

// Plays a script of passes, one per ask, and raises the stop flag after the last. Ask i is
// stamped `origin` + 10 ms * i; its answer comes in `lag` asks later, or when waited for.
class ScriptedInput final : public InputSource {
 public:
  ScriptedInput(std::vector<Pass> script, std::atomic<bool>& stop, std::size_t lag = 0,
                std::chrono::steady_clock::time_point origin = std::chrono::steady_clock::now())
      : script_(std::move(script)), stop_(stop), lag_(lag), origin_(origin) {}

  void ask(bool keys) override {
    const Pass& pass = script_.at(asks_);
    InputReading reading{origin_ + asks_ * 10ms, pass.pointer, std::nullopt};
    if (keys) {
      KeyStates states;
      for (auto code : pass.keys) states.set(code);
      reading.keys = states;
    }
    answers_.push_back(reading);
    if (++asks_ == script_.size()) stop_ = true;
  }

  std::optional<InputReading> take(bool wait) override {
    if (answers_.empty()) return std::nullopt;
    std::size_t ask = asks_ - answers_.size();
    if (!wait && asks_ <= ask + lag_) return std::nullopt;
    InputReading reading = answers_.front();
    answers_.pop_front();
    return reading;
  }

 private:
  std::vector<Pass> script_;
  std::atomic<bool>& stop_;
  std::size_t lag_;
  std::chrono::steady_clock::time_point origin_;
  std::size_t asks_ = 0;
  std::deque<InputReading> answers_;
};

MouseTrack run(std::vector<Pass> script, bool keystrokes = true,
               std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now()) {
  std::atomic<bool> stop = false;
  ScriptedInput input(std::move(script), stop);
  return track_mouse(input, start, stop, keystrokes);
}

Pass at(std::int32_t x, std::int32_t y, std::uint8_t buttons = 0) { return {PointerState{x, y, buttons}, {}}; }

// The keyboard is scanned on every fourth pass: each entry holds for one whole scan interval.
std::vector<Pass> scans(std::initializer_list<std::set<std::uint8_t>> key_sets) {
  std::vector<Pass> script;
  for (const auto& keys : key_sets) {
    for (int i = 0; i < 4; ++i) script.push_back({PointerState{5, 5, 0}, keys});
  }
  return script;
}

std::vector<std::pair<std::string, std::uint8_t>> names_and_mods(const MouseTrack& track) {
  std::vector<std::pair<std::string, std::uint8_t>> out;
  for (const auto& key : track.keys) out.emplace_back(key.key, key.mods);
  return out;
}

TEST(MouseTracker, IdlePointerGivesOneSampleAtTheFirstPass) {
  auto track = run({at(10, 20), at(10, 20), at(10, 20), at(10, 20), at(10, 20)});
  ASSERT_EQ(track.samples.size(), 1u);
  EXPECT_EQ(track.samples[0].x, 10);
  EXPECT_EQ(track.samples[0].y, 20);
  EXPECT_EQ(track.samples[0].buttons, 0);
  EXPECT_TRUE(track.clicks.empty());
}

TEST(MouseTracker, SamplesOnlyOnChange) {
  auto track = run({at(1, 1), at(2, 1), at(2, 1), at(2, 3), at(2, 3, kMiddleButton)});
  std::vector<std::tuple<int, int, int>> got;
  for (const auto& s : track.samples) got.emplace_back(s.x, s.y, s.buttons);
  EXPECT_EQ(got, (std::vector<std::tuple<int, int, int>>{{1, 1, 0}, {2, 1, 0}, {2, 3, 0}, {2, 3, 4}}));
  ASSERT_EQ(track.clicks.size(), 1u);
  EXPECT_EQ(track.clicks[0], (ClickEvent{track.samples[3].t, 2, 3, 2}));
}

TEST(MouseTracker, PressHoldAndRelease) {
  auto track = run({at(7, 8), at(7, 8, kLeftButton), at(7, 8, kLeftButton), at(7, 8, kLeftButton), at(7, 8)});
  std::vector<int> buttons;
  for (const auto& s : track.samples) buttons.push_back(s.buttons);
  EXPECT_EQ(buttons, (std::vector<int>{0, 1, 0}));
  ASSERT_EQ(track.clicks.size(), 1u);
  EXPECT_EQ(track.clicks[0].button, 0);
  EXPECT_EQ(track.clicks[0].t, track.samples[1].t);
}

TEST(MouseTracker, LeftAndRightInOnePassClickInOrderAtTheSameTime) {
  auto track = run({at(3, 4), at(30, 40, kLeftButton | kRightButton)});
  ASSERT_EQ(track.samples.size(), 2u);
  EXPECT_EQ(track.samples[1].buttons, 3);
  ASSERT_EQ(track.clicks.size(), 2u);
  EXPECT_EQ(track.clicks[0], (ClickEvent{track.samples[1].t, 30, 40, 0}));
  EXPECT_EQ(track.clicks[1], (ClickEvent{track.samples[1].t, 30, 40, 1}));
}

TEST(MouseTracker, ButtonHeldAtTheStartClicksAtTheFirstPass) {
  auto track = run({at(1, 2, kRightButton), at(1, 2, kRightButton)});
  ASSERT_EQ(track.clicks.size(), 1u);
  EXPECT_EQ(track.clicks[0], (ClickEvent{track.samples[0].t, 1, 2, 1}));
}

TEST(MouseTracker, UnreadablePassesRecordNothingAndKeepTheButtons) {
  // Held through a pass that could not read the pointer: still one click, and the
  // position after the gap is a new sample.
  auto track = run({at(1, 1, kLeftButton), Pass{}, Pass{}, at(9, 9, kLeftButton)});
  ASSERT_EQ(track.samples.size(), 2u);
  EXPECT_EQ(track.samples[1].x, 9);
  EXPECT_EQ(track.clicks.size(), 1u);
}

TEST(MouseTracker, UnreadablePassesStillCountTowardsTheKeyScan) {
  std::vector<Pass> script(4);
  script[3].keys = {0x41};
  auto track = run(script);
  EXPECT_TRUE(track.samples.empty());
  EXPECT_EQ(names_and_mods(track), (std::vector<std::pair<std::string, std::uint8_t>>{{"A", 0}}));
}

TEST(MouseTracker, KeyboardIsReadOnlyEveryFourthPass) {
  // Down during passes 1 to 3 only: no scan sees it.
  std::vector<Pass> script(8, at(0, 0));
  for (int i = 0; i < 3; ++i) script[i].keys = {0x41};
  EXPECT_TRUE(run(script).keys.empty());
}

TEST(MouseTracker, KeystrokesOffRecordsNoKeys) {
  auto track = run(scans({{0x41}, {}, {0x10, 0x31}}), /*keystrokes=*/false);
  EXPECT_TRUE(track.keys.empty());
}

TEST(MouseTracker, KeyPressesWithNamesAndModifiers) {
  using Keys = std::vector<std::pair<std::string, std::uint8_t>>;
  struct Case {
    const char* what;
    std::vector<Pass> script;
    Keys expected;
  };
  const Case cases[] = {
      {"a then b", scans({{0x41}, {}, {0x42}, {}}), {{"A", 0}, {"B", 0}}},
      {"Shift+1", scans({{0x10}, {0x10, 0x31}, {0x10}, {}}), {{"Shift", 4}, {"1", 4}}},
      {"Ctrl and S together", scans({{0x11, 0x53}}), {{"Ctrl", 1}, {"S", 1}}},
      {"Alt+Tab", scans({{0x12}, {0x12, 0x09}}), {{"Alt", 2}, {"Tab", 2}}},
      {"left Windows key", scans({{0x5B}}), {{"Win", 8}}},
      {"right Windows key", scans({{0x5C}}), {{"Win", 8}}},
      {"right arrow", scans({{0x27}}), {{"\u2192", 0}}},
      {"held for long", scans({{0x20}, {0x20}, {0x20}, {0x20}}), {{"Space", 0}}},
      {"pressed twice", scans({{0x0D}, {}, {0x0D}}), {{"Enter", 0}, {"Enter", 0}}},
      {"an untracked key", scans({{0x90}}), {}},
      {"F12, grave, backslash, apostrophe",
       scans({{0x7B}, {0xC0}, {0xDC}, {0xDE}}),
       {{"F12", 0}, {"`", 0}, {"\\", 0}, {"'", 0}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(names_and_mods(run(c.script)), c.expected) << c.what;
  }
}

TEST(MouseTracker, TableHoldsEightyKeysInScanOrder) {
  auto keys = tracked_keys();
  ASSERT_EQ(keys.size(), 80u);
  EXPECT_EQ(keys.front().name, "Backspace");
  EXPECT_EQ(keys[7].name, "Shift");
  EXPECT_EQ(keys[8].name, "Ctrl");
  EXPECT_EQ(keys.back().name, "'");
  std::set<std::uint8_t> codes;
  for (const auto& key : keys) codes.insert(key.code);
  EXPECT_EQ(codes.size(), 80u);
}

TEST(MouseTracker, TimesAreMillisecondsSinceTheStart) {
  auto track = run({at(1, 1)}, true, std::chrono::steady_clock::now() - 5s);
  ASSERT_EQ(track.samples.size(), 1u);
  EXPECT_GE(track.samples[0].t, 5000u);
  EXPECT_LT(track.samples[0].t, 6000u);

  auto early = run({at(1, 1)}, true, std::chrono::steady_clock::now() + 1h);
  EXPECT_EQ(early.samples[0].t, 0u);
}

TEST(MouseTracker, AnswersTakenLateAreTimedByTheirAsk) {
  // Ask i at 10 i ms; the keyboard is asked on passes 4 and 8; the last pass moves.
  std::vector<Pass> script = {at(1, 1), at(2, 1), at(2, 1, kLeftButton), at(2, 1, kLeftButton), at(2, 1), at(2, 1),
                              at(5, 6), at(5, 7)};
  script[3].keys = {0x10, 0x41};
  script[7].keys = {0x42};
  const std::vector<MouseSample> samples = {{0, 1, 1, 0},  {10, 2, 1, 0}, {20, 2, 1, 1},
                                            {40, 2, 1, 0}, {60, 5, 6, 0}, {70, 5, 7, 0}};
  const std::vector<ClickEvent> clicks = {{20, 2, 1, 0}};
  const std::vector<KeyEvent> keys = {{"Shift", 30, 4}, {"A", 30, 4}, {"B", 70, 0}};
  struct Case {
    const char* what;
    std::size_t lag;
  };
  const Case cases[] = {
      {"answered at once", 0},
      {"a pass late", 1},
      {"three passes late", 3},
      {"only once waited for, after the stop", 100},
  };
  for (const auto& c : cases) {
    auto start = std::chrono::steady_clock::now();
    std::atomic<bool> stop = false;
    ScriptedInput input(script, stop, c.lag, start);
    auto track = track_mouse(input, start, stop, true);
    EXPECT_EQ(track.samples, samples) << c.what;
    EXPECT_EQ(track.clicks, clicks) << c.what;
    EXPECT_EQ(track.keys, keys) << c.what;
  }
}

TEST(MouseTracker, StopsBeforeTheFirstPassWhenAlreadyStopped) {
  std::atomic<bool> stop = true;
  ScriptedInput input({}, stop);
  auto track = track_mouse(input, std::chrono::steady_clock::now(), stop, true);
  EXPECT_TRUE(track.samples.empty());
}

}  // namespace
}  // namespace pelko
