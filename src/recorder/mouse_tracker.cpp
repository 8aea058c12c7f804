#include "recorder/mouse_tracker.h"

#include <array>
#include <limits>
#include <thread>
#include <utility>

namespace pelko {
namespace {

// clang-format off
constexpr TrackedKey kTrackedKeys[] = {
    {0x08, "Backspace"}, {0x09, "Tab"}, {0x0D, "Enter"}, {0x1B, "Esc"}, {0x20, "Space"}, {0x2D, "Ins"},
    {0x2E, "Del"}, {0x10, "Shift"}, {0x11, "Ctrl"}, {0x12, "Alt"}, {0x14, "Caps"}, {0x5B, "Win"},
    {0x5C, "Win"},
    {0x21, "PgUp"}, {0x22, "PgDn"}, {0x23, "End"}, {0x24, "Home"},
    {0x25, "\u2190"}, {0x26, "\u2191"}, {0x27, "\u2192"}, {0x28, "\u2193"},
    {0x30, "0"}, {0x31, "1"}, {0x32, "2"}, {0x33, "3"}, {0x34, "4"},
    {0x35, "5"}, {0x36, "6"}, {0x37, "7"}, {0x38, "8"}, {0x39, "9"},
    {0x41, "A"}, {0x42, "B"}, {0x43, "C"}, {0x44, "D"}, {0x45, "E"}, {0x46, "F"}, {0x47, "G"},
    {0x48, "H"}, {0x49, "I"}, {0x4A, "J"}, {0x4B, "K"}, {0x4C, "L"}, {0x4D, "M"}, {0x4E, "N"},
    {0x4F, "O"}, {0x50, "P"}, {0x51, "Q"}, {0x52, "R"}, {0x53, "S"}, {0x54, "T"}, {0x55, "U"},
    {0x56, "V"}, {0x57, "W"}, {0x58, "X"}, {0x59, "Y"}, {0x5A, "Z"},
    {0x70, "F1"}, {0x71, "F2"}, {0x72, "F3"}, {0x73, "F4"}, {0x74, "F5"}, {0x75, "F6"},
    {0x76, "F7"}, {0x77, "F8"}, {0x78, "F9"}, {0x79, "F10"}, {0x7A, "F11"}, {0x7B, "F12"},
    {0xBA, ";"}, {0xBB, "="}, {0xBC, ","}, {0xBD, "-"}, {0xBE, "."}, {0xBF, "/"}, {0xC0, "`"},
    {0xDB, "["}, {0xDC, "\\"}, {0xDD, "]"}, {0xDE, "'"},
};
// clang-format on
static_assert(std::size(kTrackedKeys) == 80);

constexpr std::uint8_t kShiftKey = 0x10;
constexpr std::uint8_t kCtrlKey = 0x11;
constexpr std::uint8_t kAltKey = 0x12;
constexpr std::uint8_t kLeftWinKey = 0x5B;
constexpr std::uint8_t kRightWinKey = 0x5C;

constexpr auto kPollPeriod = std::chrono::milliseconds(4);
constexpr std::uint64_t kPassesPerKeyScan = 4;

// Whole milliseconds from the start instant to `at`; 0 before it.
std::uint32_t elapsed_ms(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point at) {
  auto elapsed = at - start;
  if (elapsed.count() < 0) return 0;
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  if (ms > std::numeric_limits<std::uint32_t>::max()) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(ms);
}

std::uint8_t modifiers(const KeyStates& keys) {
  std::uint8_t mods = 0;
  if (keys.test(kCtrlKey)) mods |= 1;
  if (keys.test(kAltKey)) mods |= 2;
  if (keys.test(kShiftKey)) mods |= 4;
  if (keys.test(kLeftWinKey) || keys.test(kRightWinKey)) mods |= 8;
  return mods;
}

}  // namespace

std::span<const TrackedKey> tracked_keys() { return kTrackedKeys; }

MouseTrack track_mouse(InputSource& input, std::chrono::steady_clock::time_point start, const std::atomic<bool>& stop,
                       bool keystrokes) {
  constexpr std::pair<std::uint8_t, std::uint8_t> kButtonOrder[] = {
      {kLeftButton, 0}, {kRightButton, 1}, {kMiddleButton, 2}};

  MouseTrack track;
  std::array<bool, 256> was_down{};
  bool have_sample = false;
  MouseSample last_sample;
  std::uint8_t last_buttons = 0;  // of the last answer that could read the pointer

  // Answers come in the order asked, each stamped with its ask: a pass records what it found
  // whenever its answer is taken.
  auto record = [&](const InputReading& reading) {
    std::uint32_t t = elapsed_ms(start, reading.asked_at);
    if (const auto& pointer = reading.pointer) {
      std::uint8_t buttons = pointer->buttons;
      if (!have_sample || pointer->x != last_sample.x || pointer->y != last_sample.y ||
          buttons != last_sample.buttons) {
        last_sample = {t, pointer->x, pointer->y, buttons};
        track.samples.push_back(last_sample);
        have_sample = true;
      }
      std::uint8_t pressed = buttons & ~last_buttons;
      for (auto [bit, button] : kButtonOrder) {
        if (pressed & bit) track.clicks.push_back({t, pointer->x, pointer->y, button});
      }
      last_buttons = buttons;
    }
    if (const auto& keys = reading.keys) {
      std::uint8_t mods = modifiers(*keys);
      for (const auto& key : kTrackedKeys) {
        bool down = keys->test(key.code);
        if (down && !was_down[key.code]) track.keys.push_back({std::string(key.name), t, mods});
        was_down[key.code] = down;
      }
    }
  };

  std::uint64_t passes = 0;
  while (!stop.load()) {
    ++passes;
    input.ask(keystrokes && passes % kPassesPerKeyScan == 0);
    while (auto reading = input.take(false)) record(*reading);
    std::this_thread::sleep_for(kPollPeriod);
  }
  // The last passes' answers may still be on their way.
  while (auto reading = input.take(true)) record(*reading);
  return track;
}

MouseTrack mouse_tracker_thread_main(std::chrono::steady_clock::time_point start,
                                     std::shared_ptr<const std::atomic<bool>> stop, bool keystrokes) {
  auto input = open_input_source();
  return track_mouse(*input, start, *stop, keystrokes);
}

}  // namespace pelko
