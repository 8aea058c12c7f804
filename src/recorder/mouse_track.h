#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pelko {

// Times are whole milliseconds since the recording's start instant.
struct MouseSample {
  std::uint32_t t = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint8_t buttons = 0;  // 1 left, 2 right, 4 middle

  bool operator==(const MouseSample&) const = default;
};

struct ClickEvent {
  std::uint32_t t = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint8_t button = 0;  // 0 left, 1 right, 2 middle

  bool operator==(const ClickEvent&) const = default;
};

struct KeyEvent {
  std::string key;
  std::uint32_t t = 0;
  std::uint8_t mods = 0;  // 1 Ctrl, 2 Alt, 4 Shift, 8 Win

  bool operator==(const KeyEvent&) const = default;
};

// The pointer and keystroke track of one recording, each list in time order.
struct MouseTrack {
  std::vector<MouseSample> samples;
  std::vector<ClickEvent> clicks;
  std::vector<KeyEvent> keys;
};

}  // namespace pelko
