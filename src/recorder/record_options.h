#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "framework/ipc/invocation.h"
#include "framework/json.h"
#include "framework/result.h"
#include "recorder/recorder_state.h"

namespace pelko {

// The launcher's choice for a new recording.
struct RecordOptions {
  std::string mode;                            // "monitor", "window" or "region"
  std::optional<std::uint64_t> monitor_index;  // 1-based
  std::optional<std::int64_t> window_hwnd;
  std::optional<MonRect> region;  // relative to the monitor's top-left corner
  std::uint32_t fps = 0;
  bool mic = false;
  std::optional<std::string> mic_device;  // none: the default input
  bool system_audio = false;
  bool keystrokes = false;
};

// An object with the keys above (unknown keys ignored), or an array of the nine values in their
// order (eight: no keystrokes). Failures read as the JSON reader's messages.
Result<RecordOptions> read_record_options(const json& value);

// {x, y, width, height} or an array of exactly those four integers.
Result<MonRect> read_mon_rect(const json& value);

template <>
struct ArgTraits<RecordOptions> {
  static Result<RecordOptions> convert(const json& value) { return read_record_options(value); }
};

}  // namespace pelko
