#include "framework/shell_headless/headless_shell.h"

#include <algorithm>
#include <cmath>

namespace pelko {

HeadlessShell::HeadlessShell(int screen_width, int screen_height)
    : screen_width_(screen_width), screen_height_(screen_height) {}

void HeadlessShell::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (ended_) return;
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

int HeadlessShell::run_loop(std::function<void()> first_turn) {
  {
    std::lock_guard lock(mutex_);
    running_ = true;
  }
  first_turn();
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return exit_code_.has_value() || !tasks_.empty(); });
      if (exit_code_) {
        running_ = false;
        ended_ = true;
        tasks_.clear();
        return *exit_code_;
      }
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

bool HeadlessShell::request_exit(int exit_code) {
  {
    std::lock_guard lock(mutex_);
    if (!running_ || exit_code_) return false;
    exit_code_ = exit_code;
  }
  wake_.notify_one();
  return true;
}

HeadlessShell::Record* HeadlessShell::find(std::string_view label) {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : &it->second;
}

const HeadlessShell::Record* HeadlessShell::find(std::string_view label) const {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : &it->second;
}

template <class F>
Status HeadlessShell::change(std::string_view label, F&& apply) {
  Record* record = find(label);
  if (record == nullptr) return fail(window_not_found_text(label));
  apply(*record);
  return {};
}

Status HeadlessShell::create_window(const WindowOptions& options) {
  if (find(options.label) != nullptr) return fail(window_exists_text(options.label));
  Record record;
  WindowInfo& info = record.info;
  info.label = options.label;
  info.visible = options.visible;
  info.focused = options.visible && options.focus;
  info.always_on_top = options.always_on_top;
  info.decorations = options.decorations;
  info.resizable = options.resizable;
  info.transparent = options.transparent;
  info.width = static_cast<int>(std::lround(options.width));
  info.height = static_cast<int>(std::lround(options.height));
  record.min_width = options.min_width;
  record.min_height = options.min_height;
  if (options.center) {
    info.x = (screen_width_ - info.width) / 2;
    info.y = (screen_height_ - info.height) / 2;
  } else {
    info.x = static_cast<int>(std::lround(options.x.value_or(0)));
    info.y = static_cast<int>(std::lround(options.y.value_or(0)));
  }
  record.handle = next_handle_++;
  record.page_waits = options.page_waits_for_paint && !painted_;
  windows_.emplace(options.label, std::move(record));
  return {};
}

void HeadlessShell::load_waiting_pages() {
  painted_ = true;
  for (auto& [label, record] : windows_) record.page_waits = false;
}

bool HeadlessShell::page_waits(std::string_view label) const {
  const Record* record = find(label);
  return record != nullptr && record->page_waits;
}

bool HeadlessShell::has_window(std::string_view label) const { return find(label) != nullptr; }

std::vector<std::string> HeadlessShell::labels() const {
  std::vector<std::string> out;
  for (const auto& [label, record] : windows_) out.push_back(label);
  return out;
}

Result<WindowInfo> HeadlessShell::info(std::string_view label) const {
  const Record* record = find(label);
  if (record == nullptr) return fail(window_not_found_text(label));
  return record->info;
}

Result<std::uint64_t> HeadlessShell::native_handle(std::string_view label) const {
  const Record* record = find(label);
  if (record == nullptr) return fail(window_not_found_text(label));
  return record->handle;
}

Status HeadlessShell::show(std::string_view label) {
  return change(label, [](Record& r) {
    r.info.visible = true;
    r.page_waits = false;
  });
}

Status HeadlessShell::hide(std::string_view label) {
  return change(label, [](Record& r) {
    r.info.visible = false;
    r.info.focused = false;
  });
}

Status HeadlessShell::close(std::string_view label) {
  if (find(label) == nullptr) return fail(window_not_found_text(label));
  WindowEvent event{WindowEvent::Kind::CloseRequested};
  if (event_handler_) event_handler_(std::string(label), event);
  if (event.prevent_close) return {};
  return destroy(label);
}

Status HeadlessShell::destroy(std::string_view label) {
  auto it = windows_.find(label);
  if (it == windows_.end()) return fail(window_not_found_text(label));
  std::string name = it->first;
  windows_.erase(it);
  WindowEvent event{WindowEvent::Kind::Destroyed};
  if (event_handler_) event_handler_(name, event);
  return {};
}

Status HeadlessShell::minimize(std::string_view label) {
  return change(label, [](Record& r) {
    r.info.minimized = true;
    r.info.focused = false;
  });
}

Status HeadlessShell::unminimize(std::string_view label) {
  return change(label, [](Record& r) { r.info.minimized = false; });
}

Status HeadlessShell::maximize(std::string_view label) {
  return resized(label, change(label, [](Record& r) { r.info.maximized = true; }));
}

Status HeadlessShell::unmaximize(std::string_view label) {
  return resized(label, change(label, [](Record& r) { r.info.maximized = false; }));
}

Status HeadlessShell::resized(std::string_view label, Status status) {
  if (status && event_handler_) {
    WindowEvent event{WindowEvent::Kind::Resized};
    event_handler_(std::string(label), event);
  }
  return status;
}

Status HeadlessShell::focus(std::string_view label) {
  if (find(label) == nullptr) return fail(window_not_found_text(label));
  for (auto& [name, record] : windows_) record.info.focused = (name == label) && record.info.visible;
  return {};
}

Status HeadlessShell::center(std::string_view label) {
  return change(label, [&](Record& r) {
    r.info.x = (screen_width_ - r.info.width) / 2;
    r.info.y = (screen_height_ - r.info.height) / 2;
  });
}

Status HeadlessShell::set_always_on_top(std::string_view label, bool on_top) {
  return change(label, [&](Record& r) { r.info.always_on_top = on_top; });
}

Status HeadlessShell::set_ignore_cursor_events(std::string_view label, bool ignore) {
  return change(label, [&](Record& r) { r.info.ignore_cursor_events = ignore; });
}

Status HeadlessShell::set_position(std::string_view label, double x, double y, bool /*physical*/) {
  return change(label, [&](Record& r) {
    r.info.x = static_cast<int>(std::lround(x));
    r.info.y = static_cast<int>(std::lround(y));
  });
}

Status HeadlessShell::set_size(std::string_view label, double width, double height, bool /*physical*/) {
  return resized(label, change(label, [&](Record& r) {
                   r.info.width = static_cast<int>(std::lround(std::max(width, r.min_width.value_or(0))));
                   r.info.height = static_cast<int>(std::lround(std::max(height, r.min_height.value_or(0))));
                 }));
}

Status HeadlessShell::start_dragging(std::string_view label) {
  return change(label, [](Record&) {});
}

Status HeadlessShell::set_icon(std::string_view label, std::span<const std::uint8_t> rgba, int width, int height) {
  if (auto sized = check_icon_size(rgba, width, height); !sized) return sized;
  return change(label, [](Record& r) { r.info.icon_set = true; });
}

void HeadlessShell::file_dialog(FileDialogRequest request, FileDialogDone done) {
  bool single = request.save || !request.multiple;
  dialog_requests_.push_back(std::move(request));
  FileDialogPaths answer;
  if (!dialog_answers_.empty()) {
    answer = std::move(dialog_answers_.front());
    dialog_answers_.pop_front();
  }
  if (single && answer && answer->size() > 1) {
    return done(fail("the queued answer holds " + std::to_string(answer->size()) + " paths; this dialog takes one"));
  }
  done(std::move(answer));
}

Status HeadlessShell::set_shape(std::string_view label, const WindowShape& shape) {
  return change(label, [&](Record& record) { record.shape = shape; });
}

void HeadlessShell::set_compositing(bool active) {
  if (compositing_ == active) return;
  compositing_ = active;
  if (compositing_handler_) compositing_handler_(active);
}

namespace {

constexpr std::string_view kQueueDialogAnswer = "headless:queue_dialog_answer";
constexpr std::string_view kDialogRequests = "headless:dialog_requests";
constexpr std::string_view kSetCompositing = "headless:set_compositing";
constexpr std::string_view kWindowShape = "headless:window_shape";

json shape_json(const WindowShape& shape) {
  if (!shape) return nullptr;
  json pieces = json::array();
  for (const ShapePiece& piece : *shape) {
    pieces.push_back(
        {{"x", piece.x}, {"y", piece.y}, {"width", piece.width}, {"height", piece.height}, {"round", piece.round}});
  }
  return pieces;
}

Result<FileDialogPaths> queued_answer(const json& args) {
  const char* wrong = "answer must be null, a path or a list of paths";
  auto it = args.find("answer");
  if (it == args.end()) return fail(missing_key_text(kQueueDialogAnswer, "answer"));
  if (it->is_null()) return FileDialogPaths{};
  if (it->is_string()) return FileDialogPaths{{it->get<std::string>()}};
  if (!it->is_array()) return fail(wrong);
  std::vector<std::string> paths;
  for (const json& path : *it) {
    if (!path.is_string()) return fail(wrong);
    paths.push_back(path.get<std::string>());
  }
  return FileDialogPaths{std::move(paths)};
}

json request_json(const FileDialogRequest& request) {
  json filters = json::array();
  for (const FileFilter& filter : request.filters) {
    filters.push_back({{"name", filter.name}, {"extensions", filter.extensions}});
  }
  return {{"kind", request.save ? "save" : "open"}, {"title", request.title},       {"filters", filters},
          {"defaultPath", request.default_path},    {"multiple", request.multiple}, {"window", request.parent}};
}

}  // namespace

bool HeadlessShell::has_own_command(std::string_view command) const {
  return command == kQueueDialogAnswer || command == kDialogRequests || command == kSetCompositing ||
         command == kWindowShape;
}

Result<json> HeadlessShell::run_own_command(std::string_view command, const json& args) {
  if (command == kQueueDialogAnswer) {
    auto answer = queued_answer(args);
    if (!answer) return fail(answer.error());
    queue_dialog_answer(std::move(*answer));
    return json(nullptr);
  }
  if (command == kSetCompositing) {
    auto active = args.find("active");
    if (active == args.end() || !active->is_boolean())
      return fail(invalid_args_text(command, "active", "expected a boolean"));
    set_compositing(active->get<bool>());
    return json(nullptr);
  }
  if (command == kWindowShape) {
    auto label = args.find("label");
    if (label == args.end() || !label->is_string()) return fail(missing_key_text(command, "label"));
    const Record* record = find(label->get<std::string>());
    if (record == nullptr) return fail(window_not_found_text(label->get<std::string>()));
    return shape_json(record->shape);
  }
  if (command == kDialogRequests) {
    json requests = json::array();
    for (const FileDialogRequest& request : dialog_requests_) requests.push_back(request_json(request));
    return requests;
  }
  return fail(not_allowed_text(command));
}

}  // namespace pelko
