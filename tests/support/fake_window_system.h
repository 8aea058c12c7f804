#pragma once

// The window system as tables a test fills: monitors and windows in the system's order, each
// property missing when the test leaves it out, and a failing enumeration on demand.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/display.h"

namespace pelko::test {

struct FakeMonitor {
  std::optional<MonitorGeometry> geometry;
  std::optional<std::string> device;
  std::optional<DisplayMode> mode;
  std::optional<std::vector<std::uint8_t>> edid;
};

struct FakeWindow {
  std::optional<WindowStyle> style = WindowStyle{.visible = true};
  std::optional<std::string> title = "Editor";
  Result<ScreenRect> rect = ScreenRect{10, 20, 800, 600};
};

class FakeWindowSystem : public WindowSystem {
 public:
  std::optional<std::string> enumeration_error;
  std::map<MonitorHandle, FakeMonitor> monitor_table;
  std::vector<MonitorHandle> monitor_order;
  std::map<WindowHandle, FakeWindow> window_table;
  std::vector<WindowHandle> window_order;

  void add_monitor(MonitorHandle handle, FakeMonitor monitor) {
    monitor_table[handle] = std::move(monitor);
    monitor_order.push_back(handle);
  }
  void add_window(WindowHandle handle, FakeWindow window) {
    window_table[handle] = std::move(window);
    window_order.push_back(handle);
  }

  Result<std::vector<MonitorHandle>> monitors() override {
    if (enumeration_error) return fail(*enumeration_error);
    return monitor_order;
  }
  // A monitor that is gone has no properties, as on the real system.
  std::optional<MonitorGeometry> monitor_geometry(MonitorHandle monitor) override {
    auto it = monitor_table.find(monitor);
    return it == monitor_table.end() ? std::nullopt : it->second.geometry;
  }
  std::optional<std::string> monitor_device(MonitorHandle monitor) override {
    auto it = monitor_table.find(monitor);
    return it == monitor_table.end() ? std::nullopt : it->second.device;
  }
  std::optional<DisplayMode> current_mode(const std::string& device) override {
    for (auto& [handle, monitor] : monitor_table) {
      if (monitor.device == device) return monitor.mode;
    }
    return std::nullopt;
  }
  std::optional<std::vector<std::uint8_t>> monitor_edid(const std::string& device) override {
    for (auto& [handle, monitor] : monitor_table) {
      if (monitor.device == device) return monitor.edid;
    }
    return std::nullopt;
  }
  Result<std::vector<WindowHandle>> windows() override {
    if (enumeration_error) return fail(*enumeration_error);
    return window_order;
  }
  std::optional<WindowStyle> window_style(WindowHandle window) override {
    auto it = window_table.find(window);
    return it == window_table.end() ? std::nullopt : it->second.style;
  }
  std::optional<std::string> window_title(WindowHandle window) override {
    auto it = window_table.find(window);
    return it == window_table.end() ? std::nullopt : it->second.title;
  }
  Result<ScreenRect> window_rect(WindowHandle window) override {
    auto it = window_table.find(window);
    if (it == window_table.end()) return fail("BadWindow (invalid Window parameter)");
    return it->second.rect;
  }
};

// Monitors 1920 × 1080 at the origin (handle 11, primary, "OUT-11") and 1280 × 1024 to its right
// (handle 12, "OUT-12"), no windows.
inline FakeWindowSystem two_monitors() {
  FakeWindowSystem system;
  system.add_monitor(11, {MonitorGeometry{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true}, "OUT-11",
                          DisplayMode{1920, 1080}, std::nullopt});
  system.add_monitor(12, {MonitorGeometry{{1920, 0, 1280, 1024}, {1920, 0, 1280, 1024}, false}, "OUT-12",
                          DisplayMode{1280, 1024}, std::nullopt});
  return system;
}

}  // namespace pelko::test
