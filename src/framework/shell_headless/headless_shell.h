#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>

#include "framework/shell.h"

namespace pelko {

// No windows: each window is a record in memory, and the event loop is a task queue on the
// main thread. For tests and automation; a driven browser plays the windows' pages.
class HeadlessShell final : public Shell {
 public:
  // The screen the records live on, for centring.
  explicit HeadlessShell(int screen_width = 1920, int screen_height = 1080);

  void post(std::function<void()> task) override;
  int run_loop(std::function<void()> first_turn) override;
  bool request_exit(int exit_code) override;

  void set_web_view_setup(WebViewSetup setup) override { setup_ = std::move(setup); }
  void set_window_event_handler(std::function<void(const std::string&, WindowEvent&)> handler) override {
    event_handler_ = std::move(handler);
  }

  Status create_window(const WindowOptions& options) override;
  void load_waiting_pages() override;
  // Whether the window's page still waits for a first paint; as in the desktop shell, showing the
  // window starts it.
  bool page_waits(std::string_view label) const;
  bool has_window(std::string_view label) const override;
  std::vector<std::string> labels() const override;
  Result<WindowInfo> info(std::string_view label) const override;
  Result<std::uint64_t> native_handle(std::string_view label) const override;

  Status show(std::string_view label) override;
  Status hide(std::string_view label) override;
  Status close(std::string_view label) override;
  Status destroy(std::string_view label) override;
  Status minimize(std::string_view label) override;
  Status unminimize(std::string_view label) override;
  Status maximize(std::string_view label) override;
  Status unmaximize(std::string_view label) override;
  Status focus(std::string_view label) override;
  Status center(std::string_view label) override;
  Status set_always_on_top(std::string_view label, bool on_top) override;
  Status set_ignore_cursor_events(std::string_view label, bool ignore) override;
  Status set_position(std::string_view label, double x, double y, bool physical) override;
  Status set_size(std::string_view label, double width, double height, bool physical) override;
  Status start_dragging(std::string_view label) override;
  Status set_icon(std::string_view label, std::span<const std::uint8_t> rgba, int width, int height) override;
  Status set_shape(std::string_view label, const WindowShape& shape) override;

  // No desktop draws these windows: a test says whether the pages should think one composites
  // ("headless:set_compositing" {active}); a see-through window is the default.
  bool compositing() const override { return compositing_; }
  void set_compositing_handler(std::function<void(bool)> handler) override {
    compositing_handler_ = std::move(handler);
  }
  void set_compositing(bool active);

  // Dialogs answer from a queue the test fills, first in first out; with nothing queued the
  // dialog counts as cancelled. Every request is kept, so a test can see what the page asked.
  void file_dialog(FileDialogRequest request, FileDialogDone done) override;
  void queue_dialog_answer(FileDialogPaths answer) { dialog_answers_.push_back(std::move(answer)); }
  const std::vector<FileDialogRequest>& dialog_requests() const { return dialog_requests_; }

  // The same for a test that drives the program from a page: "headless:queue_dialog_answer"
  // {answer: null, a path or a list of paths} and "headless:dialog_requests"; "headless:window_shape"
  // {label} answers the window's shape (null for the whole window).
  bool has_own_command(std::string_view command) const override;
  Result<json> run_own_command(std::string_view command, const json& args) override;

 private:
  struct Record {
    WindowInfo info;
    std::uint64_t handle = 0;
    std::optional<double> min_width, min_height;
    WindowShape shape;
    bool page_waits = false;
  };
  Record* find(std::string_view label);
  const Record* find(std::string_view label) const;
  template <class F>
  Status change(std::string_view label, F&& apply);
  Status resized(std::string_view label, Status status);

  int screen_width_, screen_height_;
  WebViewSetup setup_;
  std::function<void(const std::string&, WindowEvent&)> event_handler_;
  std::map<std::string, Record, std::less<>> windows_;
  // A record has no native window: its handle lies above every window system's ids (X keeps
  // its ids below 2^29), so a capture that meets it in the excluded set knows it at once.
  std::uint64_t next_handle_ = std::uint64_t{1} << 32;
  bool compositing_ = true;
  bool painted_ = false;
  std::function<void(bool)> compositing_handler_;
  std::deque<FileDialogPaths> dialog_answers_;
  std::vector<FileDialogRequest> dialog_requests_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool running_ = false;
  bool ended_ = false;
  std::optional<int> exit_code_;
};

}  // namespace pelko
