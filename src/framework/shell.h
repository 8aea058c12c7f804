#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/config.h"
#include "framework/ipc/invocation.h"
#include "framework/json.h"
#include "framework/result.h"

namespace pelko {

// What a window looks like from outside; sizes and positions in physical pixels.
struct WindowInfo {
  std::string label;
  bool visible = false;
  bool minimized = false;
  bool maximized = false;
  bool focused = false;
  bool always_on_top = false;
  bool ignore_cursor_events = false;
  bool decorations = true;
  bool resizable = true;
  bool transparent = false;
  bool icon_set = false;
  int x = 0, y = 0;
  int width = 0, height = 0;
  double scale_factor = 1.0;
};

struct WindowEvent {
  enum class Kind { CloseRequested, Destroyed, Focused, Blurred, Moved, Resized };
  Kind kind;
  bool prevent_close = false;  // a close-request handler sets it to keep the window
};

// How every window's web view reaches the program: the loopback server and the page runtime.
struct WebViewSetup {
  std::string origin;  // "http://127.0.0.1:PORT"
  std::string secret;  // set as an HttpOnly cookie, never put into a URL
  std::string cookie_name;
};

// One piece of a window's shape, logical pixels: a rectangle, or the ellipse that fills it.
struct ShapePiece {
  double x = 0, y = 0, width = 0, height = 0;
  bool round = false;
};
// The parts of a window that show and take the pointer; none: the whole window.
using WindowShape = std::optional<std::vector<ShapePiece>>;

// A file dialog the page asks for, on behalf of the window with the label `parent`.
struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
};

struct FileDialogRequest {
  bool save = false;
  std::string title;
  std::vector<FileFilter> filters;
  std::string default_path;  // a folder, a file path or a bare file name
  bool multiple = false;     // open only: several files may be chosen
  std::string parent;
};

// The chosen paths; none when the user cancelled.
using FileDialogPaths = std::optional<std::vector<std::string>>;
using FileDialogDone = std::function<void(Result<FileDialogPaths>)>;

// Answers both shells give alike.
inline std::string window_not_found_text(std::string_view label) {
  return "window '" + std::string(label) + "' not found";
}
inline std::string window_exists_text(std::string_view label) {
  return "a window with the label '" + std::string(label) + "' already exists";
}
// An icon is `width` × `height` RGBA pixels, four bytes each, and nothing more.
inline Status check_icon_size(std::span<const std::uint8_t> rgba, int width, int height) {
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) {
    return fail("icon data does not match its size");
  }
  return {};
}

// The desktop (Qt) or nothing at all (headless). Window operations run on the main thread only;
// `post` and `request_exit` may be called from any thread.
class Shell {
 public:
  virtual ~Shell() = default;

  virtual void post(std::function<void()> task) = 0;
  // Runs the event loop on the calling (main) thread; `first_turn` runs once, inside the loop.
  virtual int run_loop(std::function<void()> first_turn) = 0;
  // False when the loop cannot take the request (not running or already ended).
  virtual bool request_exit(int exit_code) = 0;

  virtual void set_web_view_setup(WebViewSetup setup) = 0;
  virtual void set_window_event_handler(std::function<void(const std::string& label, WindowEvent&)> handler) = 0;

  virtual Status create_window(const WindowOptions& options) = 0;
  // A page has painted: the pages that wait for that (WindowOptions::page_waits_for_paint) load now.
  virtual void load_waiting_pages() {}
  virtual bool has_window(std::string_view label) const = 0;
  virtual std::vector<std::string> labels() const = 0;
  virtual Result<WindowInfo> info(std::string_view label) const = 0;
  virtual Result<std::uint64_t> native_handle(std::string_view label) const = 0;

  virtual Status show(std::string_view label) = 0;
  virtual Status hide(std::string_view label) = 0;
  // Asks the window to close, as the system's close command does: the event handler may keep it.
  virtual Status close(std::string_view label) = 0;
  virtual Status destroy(std::string_view label) = 0;
  virtual Status minimize(std::string_view label) = 0;
  virtual Status unminimize(std::string_view label) = 0;
  virtual Status maximize(std::string_view label) = 0;
  virtual Status unmaximize(std::string_view label) = 0;
  virtual Status focus(std::string_view label) = 0;
  virtual Status center(std::string_view label) = 0;
  virtual Status set_always_on_top(std::string_view label, bool on_top) = 0;
  virtual Status set_ignore_cursor_events(std::string_view label, bool ignore) = 0;
  // Logical pixels unless `physical`.
  virtual Status set_position(std::string_view label, double x, double y, bool physical) = 0;
  virtual Status set_size(std::string_view label, double width, double height, bool physical) = 0;
  virtual Status start_dragging(std::string_view label) = 0;
  virtual Status set_icon(std::string_view label, std::span<const std::uint8_t> rgba, int width, int height) = 0;
  // Outside its shape a window neither shows nor takes the pointer, with or without compositing.
  virtual Status set_shape(std::string_view label, const WindowShape& shape) = 0;

  // Whether a compositing manager draws the desktop: only then does a see-through window show
  // what lies under it. `handler` runs on the main thread each time that changes.
  virtual bool compositing() const = 0;
  virtual void set_compositing_handler(std::function<void(bool)> handler) = 0;

  // Shows a file dialog and returns at once; `done` runs on the main thread when it is answered.
  virtual void file_dialog(FileDialogRequest request, FileDialogDone done) = 0;

  // Framework commands that only this shell has (the headless shell's test hooks). The shell
  // grants them itself, so they never appear in the program's permission set. `has_own_command`
  // may be called from any thread; `run_own_command` runs on the main thread.
  virtual bool has_own_command(std::string_view /*command*/) const { return false; }
  virtual Result<json> run_own_command(std::string_view command, const json& /*args*/) {
    return fail(not_allowed_text(command));
  }
};

}  // namespace pelko
