#include "recorder/record_options.h"

#include <array>
#include <string_view>
#include <utility>

namespace pelko {

namespace {

constexpr std::size_t kOptionCount = 9;
// In the order of the array form.
constexpr std::array<const char*, kOptionCount> kOptionKeys = {
    "mode", "monitorIndex", "windowHwnd", "region", "fps", "mic", "micDevice", "systemAudio", "keystrokes"};

std::string invalid_type(const json& value, std::string_view expected) {
  return "invalid type: " + describe_json(value) + ", expected " + std::string(expected);
}

Result<bool> read_bool(const json& value) {
  if (!value.is_boolean()) return fail(invalid_type(value, "a boolean"));
  return value.get<bool>();
}

Result<std::string> read_string(const json& value) {
  if (!value.is_string()) return fail(invalid_type(value, "a string"));
  return value.get<std::string>();
}

// Null stands for an absent value.
template <class Reader>
auto read_optional(const json& value, Reader reader)
    -> Result<std::optional<typename decltype(reader(value))::value_type>> {
  using T = typename decltype(reader(value))::value_type;
  if (value.is_null()) return std::optional<T>{};
  auto read = reader(value);
  if (!read) return fail(read.error());
  return std::optional<T>(std::move(*read));
}

// The nine values in table order; absent ones (object form) are null, except a missing required key.
Result<RecordOptions> read_values(const std::array<const json*, kOptionCount>& values) {
  const json null_value;
  auto value = [&](std::size_t i) -> const json& { return values[i] != nullptr ? *values[i] : null_value; };
  for (std::size_t required : {0, 4, 5, 7}) {
    if (values[required] == nullptr) return fail("missing field `" + std::string(kOptionKeys[required]) + "`");
  }
  auto at = [&](std::size_t i, const std::string& error) {
    return error + " at `" + std::string(kOptionKeys[i]) + "`";
  };

  RecordOptions options;
  auto mode = read_string(value(0));
  if (!mode) return fail(at(0, mode.error()));
  options.mode = std::move(*mode);
  auto monitor = read_optional(value(1), [](const json& v) { return convert_integer<std::uint64_t>(v, "u64"); });
  if (!monitor) return fail(at(1, monitor.error()));
  options.monitor_index = *monitor;
  auto hwnd = read_optional(value(2), [](const json& v) { return convert_integer<std::int64_t>(v, "i64"); });
  if (!hwnd) return fail(at(2, hwnd.error()));
  options.window_hwnd = *hwnd;
  auto region = read_optional(value(3), read_mon_rect);
  if (!region) return fail(at(3, region.error()));
  options.region = *region;
  auto fps = convert_integer<std::uint32_t>(value(4), "u32");
  if (!fps) return fail(at(4, fps.error()));
  options.fps = *fps;
  auto mic = read_bool(value(5));
  if (!mic) return fail(at(5, mic.error()));
  options.mic = *mic;
  auto device = read_optional(value(6), read_string);
  if (!device) return fail(at(6, device.error()));
  options.mic_device = std::move(*device);
  auto system = read_bool(value(7));
  if (!system) return fail(at(7, system.error()));
  options.system_audio = *system;
  if (values[8] != nullptr) {
    auto keystrokes = read_bool(*values[8]);
    if (!keystrokes) return fail(at(8, keystrokes.error()));
    options.keystrokes = *keystrokes;
  }
  return options;
}

}  // namespace

Result<RecordOptions> read_record_options(const json& value) {
  std::array<const json*, kOptionCount> values{};
  if (value.is_object()) {
    for (std::size_t i = 0; i < kOptionCount; ++i) {
      auto it = value.find(kOptionKeys[i]);
      if (it != value.end()) values[i] = &*it;
    }
    return read_values(values);
  }
  if (value.is_array()) {
    if (value.size() != kOptionCount && value.size() != kOptionCount - 1) {
      return fail("invalid length " + std::to_string(value.size()) + ", expected struct RecordOptions with 9 elements");
    }
    for (std::size_t i = 0; i < value.size(); ++i) values[i] = &value[i];
    return read_values(values);
  }
  return fail(invalid_type(value, "struct RecordOptions"));
}

Result<MonRect> read_mon_rect(const json& value) {
  constexpr std::array<const char*, 4> kKeys = {"x", "y", "width", "height"};
  std::array<const json*, 4> parts{};
  if (value.is_object()) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
      auto it = value.find(kKeys[i]);
      if (it == value.end()) return fail("missing field `" + std::string(kKeys[i]) + "`");
      parts[i] = &*it;
    }
  } else if (value.is_array()) {
    if (value.size() != parts.size()) {
      return fail("invalid length " + std::to_string(value.size()) + ", expected struct MonRect with 4 elements");
    }
    for (std::size_t i = 0; i < parts.size(); ++i) parts[i] = &value[i];
  } else {
    return fail(invalid_type(value, "struct MonRect"));
  }
  std::array<std::int32_t, 4> numbers{};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    auto number = convert_integer<std::int32_t>(*parts[i], "i32");
    if (!number) return fail(number.error());
    numbers[i] = *number;
  }
  return MonRect{numbers[0], numbers[1], numbers[2], numbers[3]};
}

}  // namespace pelko
