#include "recorder/sources.h"

#include <algorithm>
#include <string_view>

#include "framework/command_table.h"
#include "framework/ipc/invocation.h"

namespace pelko {

namespace {

constexpr std::size_t kEdidBlockBytes = 128;
constexpr std::int32_t kMinWindowWidth = 200;
constexpr std::int32_t kMinWindowHeight = 150;

// The code points of well-formed UTF-8; nullopt for overlong forms, surrogates and cut sequences.
std::optional<std::u32string> decode_utf8(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    if (lead < 0x80) length = 1;
    else if ((lead & 0xE0) == 0xC0) length = 2;
    else if ((lead & 0xF0) == 0xE0) length = 3;
    else if ((lead & 0xF8) == 0xF0) length = 4;
    else return std::nullopt;
    // The lead byte's share of the code point.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    if (text.size() - i < length) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      c = (c << 6) | (next & 0x3F);
    }
    constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kShortest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    out += c;
    i += length;
  }
  return out;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// A title worth offering: well-formed, and not empty or white space only.
bool is_listable_title(std::string_view title) {
  auto code_points = decode_utf8(title);
  if (!code_points || code_points->empty()) return false;
  return !std::ranges::all_of(*code_points, is_white_space);
}

json rect_json(const ScreenRect& rect) {
  return {{"x", rect.x}, {"y", rect.y}, {"width", rect.width}, {"height", rect.height}};
}

std::string monitor_name(WindowSystem& system, const std::string& device, std::uint64_t index) {
  if (auto edid = system.monitor_edid(device)) {
    if (auto name = edid_monitor_name(*edid)) return *name;
  }
  return "Display " + std::to_string(index);
}

Result<DisplayMode> device_mode(WindowSystem& system, const std::string& device) {
  auto mode = system.current_mode(device);
  if (!mode) return fail("Failed to get the monitor's display settings.");
  return *mode;
}

template <class Command>
Result<json> on_window_system(Command command) {
  auto system = open_window_system();
  if (!system) return fail(api_failed(system.error()));
  return command(**system);
}

}  // namespace

std::string api_failed(const std::string& description) { return "A Windows API call failed: " + description; }

Result<MonitorHandle> monitor_by_index(WindowSystem& system, std::uint64_t index) {
  if (index == 0) return fail("The monitor index must be greater than zero.");
  auto monitors = system.monitors();
  if (!monitors) return fail(api_failed(monitors.error()));
  if (index > monitors->size()) return fail("Failed to find the specified monitor.");
  return (*monitors)[index - 1];
}

Result<MonitorGeometry> monitor_rects(WindowSystem& system, MonitorHandle monitor) {
  auto geometry = system.monitor_geometry(monitor);
  if (!geometry) return fail("GetMonitorInfoW failed");
  return *geometry;
}

Result<std::string> monitor_gdi_name(WindowSystem& system, MonitorHandle monitor) {
  auto device = system.monitor_device(monitor);
  if (!device) return fail("Failed to get monitor information.");
  return *device;
}

Result<DisplayMode> monitor_mode(WindowSystem& system, MonitorHandle monitor) {
  auto device = monitor_gdi_name(system, monitor);
  if (!device) return fail(device.error());
  return device_mode(system, *device);
}

bool is_capturable_window(WindowSystem& system, WindowHandle window) {
  auto style = system.window_style(window);
  return style && style->visible && !style->child && !style->tool;
}

Result<ScreenRect> window_bounds(WindowSystem& system, WindowHandle window) {
  auto rect = system.window_rect(window);
  if (!rect) return fail(api_failed(rect.error()));
  return *rect;
}

std::optional<std::string> edid_monitor_name(std::span<const std::uint8_t> edid) {
  constexpr std::uint8_t kHeader[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  if (edid.size() < kEdidBlockBytes || !std::ranges::equal(edid.first(8), kHeader)) return std::nullopt;
  // Four 18-byte descriptors; a display descriptor starts with three zero bytes, then its tag.
  for (std::size_t offset = 54; offset < 126; offset += 18) {
    auto descriptor = edid.subspan(offset, 18);
    if (descriptor[0] != 0 || descriptor[1] != 0 || descriptor[2] != 0 || descriptor[3] != 0xFC) continue;
    std::string name;
    for (std::uint8_t c : descriptor.subspan(5)) {
      if (c == 0x0A) break;
      // The descriptor holds 8-bit text; kept as the characters of those code points.
      if (c < 0x80) {
        name += static_cast<char>(c);
      } else {
        name += static_cast<char>(0xC0 | (c >> 6));
        name += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
  }
  return std::nullopt;
}

Result<json> list_monitors(WindowSystem& system) {
  auto monitors = system.monitors();
  if (!monitors) return fail(api_failed(monitors.error()));
  json entries = json::array();
  std::uint64_t index = 0;
  for (MonitorHandle monitor : *monitors) {
    ++index;
    auto rects = monitor_rects(system, monitor);
    if (!rects) return fail(rects.error());
    // One device name for both the mode and the EDID.
    auto device = monitor_gdi_name(system, monitor);
    if (!device) return fail(device.error());
    auto mode = device_mode(system, *device);
    if (!mode) return fail(mode.error());
    entries.push_back({{"index", index},
                       {"name", monitor_name(system, *device, index)},
                       {"width", mode->width},
                       {"height", mode->height},
                       {"x", rects->monitor.x},
                       {"y", rects->monitor.y},
                       {"workX", rects->work.x},
                       {"workY", rects->work.y},
                       {"workWidth", rects->work.width},
                       {"workHeight", rects->work.height},
                       {"isPrimary", rects->primary}});
  }
  return entries;
}

Result<json> list_windows(WindowSystem& system) {
  auto windows = system.windows();
  if (!windows) return fail(api_failed(windows.error()));
  json entries = json::array();
  for (WindowHandle window : *windows) {
    if (!is_capturable_window(system, window)) continue;
    auto title = system.window_title(window);
    if (!title || !is_listable_title(*title)) continue;
    // The program's own windows.
    if (*title == "Pelko") continue;
    auto rect = system.window_rect(window);
    if (!rect || rect->width < kMinWindowWidth || rect->height < kMinWindowHeight) continue;
    entries.push_back({{"hwnd", window},
                       {"title", std::move(*title)},
                       {"x", rect->x},
                       {"y", rect->y},
                       {"width", rect->width},
                       {"height", rect->height}});
  }
  return entries;
}

Result<json> window_rect(WindowSystem& system, WindowHandle hwnd) {
  if (!is_capturable_window(system, hwnd)) return fail("window is gone");
  auto rect = window_bounds(system, hwnd);
  if (!rect) return fail(rect.error());
  return rect_json(*rect);
}

json list_audio_inputs(AudioHost& host) {
  json names = json::array();
  auto devices = host.input_devices();
  if (!devices) return names;
  for (const auto& device : *devices) {
    if (auto name = device->name()) names.push_back(std::move(*name));
  }
  return names;
}

void add_source_commands(CommandTable& table) {
  table.add("list_monitors", [](App&, const Invocation&) { return on_window_system(list_monitors); });
  table.add("list_windows", [](App&, const Invocation&) { return on_window_system(list_windows); });
  table.add("window_rect", [](App&, const Invocation& call) -> Result<json> {
    auto hwnd = arg<std::int64_t>(call, "hwnd");
    if (!hwnd) return fail(hwnd.error());
    return on_window_system([&](WindowSystem& system) { return window_rect(system, *hwnd); });
  });
  table.add("list_audio_inputs", [](App&, const Invocation&) -> Result<json> {
    auto host = open_audio_host();
    return list_audio_inputs(*host);
  });
}

}  // namespace pelko
