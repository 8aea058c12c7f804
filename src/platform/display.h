#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/result.h"

namespace pelko {

// A monitor as the window system names it between calls (on X11: the RandR output).
using MonitorHandle = std::uint64_t;
// A top-level window (on X11: the window id).
using WindowHandle = std::int64_t;

// A rectangle on the virtual screen, in pixels.
struct ScreenRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool operator==(const ScreenRect&) const = default;
};

struct MonitorGeometry {
  ScreenRect monitor;
  ScreenRect work;  // the monitor's area less panels and docks
  bool primary = false;
};

struct DisplayMode {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// What decides whether a window can be captured.
struct WindowStyle {
  bool visible = false;  // shown on screen now
  bool child = false;    // lies inside another window
  bool tool = false;     // a palette, panel, menu, tooltip or a window kept off the task bar
};

// Monitors, windows and their properties. Each instance holds its own connection and is used by
// one thread for one command; failures carry the system's own description.
class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // Active monitors in the system's order, the same from call to call.
  virtual Result<std::vector<MonitorHandle>> monitors() = 0;
  virtual std::optional<MonitorGeometry> monitor_geometry(MonitorHandle monitor) = 0;
  // The device that drives the monitor ("DP-1"); nullopt when the monitor is gone.
  virtual std::optional<std::string> monitor_device(MonitorHandle monitor) = 0;
  virtual std::optional<DisplayMode> current_mode(const std::string& device) = 0;
  // The device's EDID block as the monitor reported it; nullopt when there is none.
  virtual std::optional<std::vector<std::uint8_t>> monitor_edid(const std::string& device) = 0;

  // Top-level windows, topmost first.
  virtual Result<std::vector<WindowHandle>> windows() = 0;
  // nullopt when the window's attributes cannot be read (it is gone).
  virtual std::optional<WindowStyle> window_style(WindowHandle window) = 0;
  // The title as UTF-8 bytes as the window set them (not checked); nullopt when it has none.
  virtual std::optional<std::string> window_title(WindowHandle window) = 0;
  // The window's own rectangle on the virtual screen, without decorations.
  virtual Result<ScreenRect> window_rect(WindowHandle window) = 0;
};

// Connects to the desktop's window system ($DISPLAY on X11).
Result<std::unique_ptr<WindowSystem>> open_window_system();

}  // namespace pelko
