#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "framework/json.h"
#include "framework/result.h"
#include "platform/audio.h"
#include "platform/display.h"

namespace pelko {

class CommandTable;

// "A Windows API call failed: " and the system's own description.
std::string api_failed(const std::string& description);

// Monitor and window operations; `start_recording` checks and measures its capture item with them.
// Monitors are numbered from 1 in the system's order, as `monitorIndex` is.
Result<MonitorHandle> monitor_by_index(WindowSystem& system, std::uint64_t index);
Result<MonitorGeometry> monitor_rects(WindowSystem& system, MonitorHandle monitor);
Result<std::string> monitor_gdi_name(WindowSystem& system, MonitorHandle monitor);
// The current display mode, whose size may differ from the monitor's rectangle.
Result<DisplayMode> monitor_mode(WindowSystem& system, MonitorHandle monitor);
bool is_capturable_window(WindowSystem& system, WindowHandle window);
Result<ScreenRect> window_bounds(WindowSystem& system, WindowHandle window);

// The monitor-name descriptor of an EDID base block; nullopt when the block has none.
std::optional<std::string> edid_monitor_name(std::span<const std::uint8_t> edid);

// The commands on a given window system.
Result<json> list_monitors(WindowSystem& system);
Result<json> list_windows(WindowSystem& system);
Result<json> window_rect(WindowSystem& system, WindowHandle hwnd);
// The input devices' names, the ones `micDevice` is matched against; never an error.
json list_audio_inputs(AudioHost& host);

// `list_monitors`, `list_windows`, `window_rect`, `list_audio_inputs`, each on a connection of its own.
void add_source_commands(CommandTable& table);

}  // namespace pelko
