#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "framework/assets.h"

namespace pelko {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// How a web-view window is created: from the configuration at start-up or by the page at run time.
// Sizes and positions are logical pixels.
struct WindowOptions {
  std::string label;
  std::string url = "index.html";
  std::string title;
  double width = 800;
  double height = 600;
  std::optional<double> min_width, min_height, max_width, max_height;
  std::optional<double> x, y;
  bool center = false;
  bool visible = true;
  bool resizable = true;
  bool decorations = true;
  bool transparent = false;
  bool always_on_top = false;
  bool shadow = true;
  bool focus = true;
  bool skip_taskbar = false;
  std::optional<Rgba> background;
  // A hidden window of the configuration: its native window exists at once, while its page waits
  // until another page has painted or the window is shown, so that it slows no visible window's start.
  bool page_waits_for_paint = false;
  // Mapped cut to nothing, so that none of its undrawn or half-drawn page shows: its page reveals
  // it with the first shape it gives it, once it has drawn all it shows (or the shell does, late).
  bool revealed_by_page = false;
};

struct UpdaterSettings {
  std::vector<std::string> endpoints;
  std::string pubkey;
  std::string install_mode;
};

// The framework commands the page may call, per area, and where they may be called from.
struct PermissionSet {
  std::vector<std::string> granted;  // "area:operation" entries, e.g. "window:show"
  bool local_content_only = true;    // only the program's own page is granted
  bool allows(std::string_view command) const;
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string package_description;
  std::vector<WindowOptions> windows;
  bool inject_content_security_policy = false;
  // The asset protocol serves files below this folder only; resolved when a request arrives.
  std::function<std::optional<std::filesystem::path>()> asset_scope;
  UpdaterSettings updater;
  std::uint16_t server_port = 0;  // 0: any free loopback port
};

struct AppContext {
  AppConfig config;
  PermissionSet permissions;
  std::span<const unsigned char> default_icon_rgba;  // 32 x 32
  int default_icon_size = 32;
  const AssetTable* assets = nullptr;
};

}  // namespace pelko
