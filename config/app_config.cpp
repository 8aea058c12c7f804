#include "config/app_config.h"

#include "config/embedded.h"
#include "recordings_folder/recordings_folder.h"

namespace pelko {

namespace {

WindowOptions main_window() {
  WindowOptions w;
  w.label = "main";
  w.title = "Pelko";
  w.width = 1280;
  w.height = 800;
  w.min_width = 980;
  w.min_height = 640;
  w.center = true;
  w.visible = false;
  w.resizable = true;
  w.decorations = false;
  w.transparent = false;
  w.always_on_top = false;
  w.shadow = true;
  w.background = Rgba{0xF2, 0xF0, 0xE9, 0xFF};
  return w;
}

WindowOptions launcher_window() {
  WindowOptions w;
  w.label = "launcher";
  w.title = "Pelko";
  w.width = 448;
  w.height = 560;
  w.center = true;
  w.visible = true;
  w.resizable = false;
  w.decorations = false;
  w.transparent = true;
  w.always_on_top = true;
  w.shadow = false;
  // Its card grows as the sources arrive: it shows once whole.
  w.revealed_by_page = true;
  return w;
}

}  // namespace

PermissionSet program_permissions() {
  PermissionSet set;
  set.local_content_only = true;
  set.granted = {
      // Windows: every read-only query, and the operations the page performs on windows.
      "window:label",
      "window:info",
      "window:is_maximized",
      "window:is_visible",
      "window:scale_factor",
      "window:position",
      "window:size",
      "window:center",
      "window:close",
      "window:destroy",
      "window:hide",
      "window:show",
      "window:maximize",
      "window:unmaximize",
      "window:toggle_maximize",
      "window:minimize",
      "window:unminimize",
      "window:set_always_on_top",
      "window:set_focus",
      "window:set_ignore_cursor_events",
      "window:set_position",
      "window:set_size",
      "window:set_shape",
      "window:start_dragging",
      // The desktop: whether see-through windows show what lies under them.
      "desktop:compositing",
      // Web views.
      "webview:create",
      "webview:list",
      "webview:position",
      "webview:size",
      // Events.
      "event:emit",
      "event:listen",
      "event:unlisten",
      // Dialogs.
      "dialog:message",
      "dialog:open",
      "dialog:save",
      // File system, inside the Videos and recordings folders only.
      "fs:read_file",
      "fs:read_text_file",
      "fs:read_dir",
      "fs:exists",
      "fs:write_file",
      "fs:write_text_file",
      "fs:mkdir",
      "fs:copy_file",
      "fs:rename",
      "fs:remove",
      // Opener: web addresses as open_url takes them, and files shown in their folder.
      "opener:open_url",
      "opener:reveal_item_in_dir",
      // Updater.
      "updater:check",
      "updater:download",
      "updater:install",
      "updater:download_and_install",
  };
  return set;
}

AppContext build_app_context(const AssetTable& assets) {
  AppContext context;
  AppConfig& config = context.config;
  config.product_name = "Pelko";
  config.version = "1.0.0";
  config.identifier = PELKO_IDENTIFIER;
  config.package_description = "Pelko — cinematic screen recordings for tutorials";
  config.windows = {main_window(), launcher_window()};
  config.inject_content_security_policy = false;
  config.asset_scope = []() -> std::optional<std::filesystem::path> {
    auto folder = recordings_folder_path();
    if (!folder) return std::nullopt;
    return *folder;
  };
  config.updater.endpoints = {std::string("https://") + PELKO_UPDATE_HOST +
                              "/api/update/{{target}}/{{arch}}/{{current_version}}"};
  config.updater.pubkey = PELKO_UPDATER_PUBKEY;
  config.updater.install_mode = "passive";
  config.server_port = PELKO_SERVER_PORT;
  context.permissions = program_permissions();
  context.default_icon_rgba = embedded::default_icon_rgba;
  context.default_icon_size = 32;
  context.assets = &assets;
  return context;
}

}  // namespace pelko
