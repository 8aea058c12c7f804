// The framework's own commands, sent by pages over their socket: window and web-view operations,
// events and file dialogs. Each is checked against the permission set before it runs.
#include <cmath>

#include "framework/app.h"

namespace pelko {

namespace {

json info_json(const WindowInfo& info) {
  return {{"label", info.label},
          {"visible", info.visible},
          {"minimized", info.minimized},
          {"maximized", info.maximized},
          {"focused", info.focused},
          {"alwaysOnTop", info.always_on_top},
          {"decorations", info.decorations},
          {"resizable", info.resizable},
          {"x", info.x},
          {"y", info.y},
          {"width", info.width},
          {"height", info.height},
          {"scaleFactor", info.scale_factor}};
}

// Optional typed members of an options object; a present value of the wrong type is an error.
template <class T>
Status read_option(const json& options, const char* key, T& out) {
  auto it = options.find(key);
  if (it == options.end() || it->is_null()) return {};
  if constexpr (std::is_same_v<T, bool>) {
    if (!it->is_boolean()) return fail(std::string("option ") + key + " must be a boolean");
    out = it->get<bool>();
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!it->is_string()) return fail(std::string("option ") + key + " must be a string");
    out = it->get<std::string>();
  } else {
    auto number = convert_i32_number(*it);
    if (!number) return fail(std::string("option ") + key + ": " + number.error());
    out = *number;
  }
  return {};
}

Result<WindowOptions> window_options(const std::string& label, const json& options) {
  WindowOptions w;
  w.label = label;
  w.title = "Pelko";
  if (!options.is_object()) return w;
  double min_w = -1, min_h = -1, x = NAN, y = NAN;
  for (Status s :
       {read_option(options, "url", w.url), read_option(options, "title", w.title),
        read_option(options, "width", w.width), read_option(options, "height", w.height),
        read_option(options, "minWidth", min_w), read_option(options, "minHeight", min_h), read_option(options, "x", x),
        read_option(options, "y", y), read_option(options, "center", w.center),
        read_option(options, "visible", w.visible), read_option(options, "decorations", w.decorations),
        read_option(options, "transparent", w.transparent), read_option(options, "shadow", w.shadow),
        read_option(options, "skipTaskbar", w.skip_taskbar), read_option(options, "alwaysOnTop", w.always_on_top),
        read_option(options, "resizable", w.resizable), read_option(options, "focus", w.focus)}) {
    if (!s) return fail(s.error());
  }
  if (min_w >= 0) w.min_width = min_w;
  if (min_h >= 0) w.min_height = min_h;
  if (!std::isnan(x) && !std::isnan(y)) {
    w.x = x;
    w.y = y;
  }
  // Pages load only the program's own page.
  if (w.url.find("://") != std::string::npos || w.url.starts_with("//")) {
    return fail("a window may only load the program's page");
  }
  return w;
}

// The page's dialog options: title, filters [{name, extensions}], defaultPath and multiple.
Result<FileDialogRequest> dialog_request(const json& options, bool save) {
  FileDialogRequest request;
  request.save = save;
  if (!options.is_object()) return request;
  for (Status s :
       {read_option(options, "title", request.title), read_option(options, "defaultPath", request.default_path),
        read_option(options, "multiple", request.multiple)}) {
    if (!s) return fail(s.error());
  }
  if (save) request.multiple = false;
  auto filters = options.find("filters");
  if (filters == options.end() || filters->is_null()) return request;
  const char* wrong = "option filters must be a list of {name, extensions}";
  if (!filters->is_array()) return fail(wrong);
  for (const json& entry : *filters) {
    if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string()) return fail(wrong);
    FileFilter filter{entry["name"].get<std::string>(), {}};
    auto extensions = entry.find("extensions");
    if (extensions == entry.end() || !extensions->is_array()) return fail(wrong);
    for (const json& extension : *extensions) {
      if (!extension.is_string()) return fail(wrong);
      filter.extensions.push_back(extension.get<std::string>());
    }
    request.filters.push_back(std::move(filter));
  }
  return request;
}

// One path for a single dialog, a list for a multiple one, null when cancelled.
json dialog_answer(const FileDialogPaths& paths, bool single) {
  if (!paths || paths->empty()) return nullptr;
  if (single) return paths->front();
  return *paths;
}

// A shape from the page: null (the whole window) or a list of pieces {x, y, width, height, round}.
constexpr std::size_t kMaxShapePieces = 4096;

Result<WindowShape> shape_from(const json& args) {
  auto it = args.find("shape");
  if (it == args.end()) return fail("missing shape");
  if (it->is_null()) return WindowShape{};
  if (!it->is_array()) return fail("shape must be null or a list of pieces");
  if (it->empty()) return fail("a shape needs at least one piece");
  if (it->size() > kMaxShapePieces) return fail("a shape has at most " + std::to_string(kMaxShapePieces) + " pieces");
  std::vector<ShapePiece> pieces;
  pieces.reserve(it->size());
  for (const json& entry : *it) {
    const char* wrong = "each piece is {x, y, width, height, round}";
    if (!entry.is_object()) return fail(wrong);
    ShapePiece piece;
    for (auto [key, out] :
         {std::pair{"x", &piece.x}, {"y", &piece.y}, {"width", &piece.width}, {"height", &piece.height}}) {
      auto value = entry.find(key);
      if (value == entry.end()) return fail(wrong);
      auto number = convert_i32_number(*value);
      if (!number) return fail(std::string("piece ") + key + ": " + number.error());
      *out = *number;
    }
    if (piece.width < 0 || piece.height < 0) return fail("a piece's width and height are 0 or more");
    if (auto round = entry.find("round"); round != entry.end() && !round->is_null()) {
      if (!round->is_boolean()) return fail("piece round must be a boolean");
      piece.round = round->get<bool>();
    }
    pieces.push_back(piece);
  }
  return WindowShape{std::move(pieces)};
}

bool valid_label(const std::string& label) {
  if (label.empty()) return false;
  for (char c : label) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '/' && c != ':') return false;
  }
  return true;
}

}  // namespace

void App::run_framework_command(Invocation call) {
  const std::string& cmd = call.command;
  const json args = call.has_raw_body() ? json::object() : std::get<json>(call.body);
  auto string_arg = [&](const char* key, const std::string& fallback) {
    auto it = args.find(key);
    return (it != args.end() && it->is_string()) ? it->get<std::string>() : fallback;
  };
  const std::string target = string_arg("label", call.window_label);
  auto number = [&](const char* key) -> Result<double> {
    auto it = args.find(key);
    if (it == args.end()) return fail(missing_key_text(cmd, key));
    auto converted = convert_i32_number(*it);
    if (!converted) return fail(invalid_args_text(cmd, key, converted.error()));
    return converted;
  };
  auto flag = [&](const char* key) -> Result<bool> {
    auto it = args.find(key);
    if (it == args.end() || !it->is_boolean()) return fail(invalid_args_text(cmd, key, "expected a boolean"));
    return it->get<bool>();
  };
  auto done = [&](Status status) {
    if (status) call.answer(json(nullptr));
    else call.answer(fail(status.error()));
  };
  Shell& shell = *shell_;

  if (shell.has_own_command(cmd)) return call.answer(shell.run_own_command(cmd, args));
  if (cmd == "dialog:open" || cmd == "dialog:save") {
    auto request = dialog_request(args, cmd == "dialog:save");
    if (!request) return call.answer(fail(request.error()));
    request->parent = call.window_label;
    bool single = !request->multiple;
    // The dialog answers later, on this thread; the loop keeps running meanwhile.
    shell.file_dialog(std::move(*request), [answer = call.answer, single](Result<FileDialogPaths> paths) {
      if (!paths) return answer(fail(paths.error()));
      answer(dialog_answer(*paths, single));
    });
    return;
  }
  if (cmd == "window:label") return call.answer(json(call.window_label));
  if (cmd == "window:info" || cmd == "window:is_maximized" || cmd == "window:is_visible" ||
      cmd == "window:scale_factor" || cmd == "window:position" || cmd == "window:size") {
    auto info = shell.info(target);
    if (!info) return call.answer(fail(info.error()));
    if (cmd == "window:is_maximized") return call.answer(json(info->maximized));
    if (cmd == "window:is_visible") return call.answer(json(info->visible));
    if (cmd == "window:scale_factor") return call.answer(json(info->scale_factor));
    if (cmd == "window:position") return call.answer(json{{"x", info->x}, {"y", info->y}});
    if (cmd == "window:size") return call.answer(json{{"width", info->width}, {"height", info->height}});
    return call.answer(info_json(*info));
  }
  if (cmd == "window:center") return done(shell.center(target));
  if (cmd == "window:close") return done(shell.close(target));
  if (cmd == "window:destroy") return done(shell.destroy(target));
  if (cmd == "window:hide") return done(shell.hide(target));
  if (cmd == "window:show") return done(shell.show(target));
  if (cmd == "window:maximize") return done(shell.maximize(target));
  if (cmd == "window:unmaximize") return done(shell.unmaximize(target));
  if (cmd == "window:toggle_maximize") {
    auto info = shell.info(target);
    if (!info) return call.answer(fail(info.error()));
    return done(info->maximized ? shell.unmaximize(target) : shell.maximize(target));
  }
  if (cmd == "window:minimize") return done(shell.minimize(target));
  if (cmd == "window:unminimize") return done(shell.unminimize(target));
  if (cmd == "window:set_focus") return done(shell.focus(target));
  if (cmd == "window:start_dragging") return done(shell.start_dragging(target));
  if (cmd == "window:set_always_on_top" || cmd == "window:set_ignore_cursor_events") {
    auto value = flag("value");
    if (!value) return call.answer(fail(value.error()));
    return done(cmd == "window:set_always_on_top" ? shell.set_always_on_top(target, *value)
                                                  : shell.set_ignore_cursor_events(target, *value));
  }
  if (cmd == "window:set_shape") {
    auto shape = shape_from(args);
    if (!shape) return call.answer(fail(invalid_args_text(cmd, "shape", shape.error())));
    return done(shell.set_shape(target, *shape));
  }
  if (cmd == "desktop:compositing") return call.answer(json(shell.compositing()));
  if (cmd == "window:set_position" || cmd == "window:set_size") {
    bool is_position = cmd == "window:set_position";
    auto a = number(is_position ? "x" : "width");
    if (!a) return call.answer(fail(a.error()));
    auto b = number(is_position ? "y" : "height");
    if (!b) return call.answer(fail(b.error()));
    bool physical = string_arg("unit", "logical") == "physical";
    return done(is_position ? shell.set_position(target, *a, *b, physical) : shell.set_size(target, *a, *b, physical));
  }
  if (cmd == "webview:list") return call.answer(json(shell.labels()));
  if (cmd == "webview:create") {
    std::string label = string_arg("label", "");
    auto report_failure = [&](const std::string& error) {
      emit_event("window://creation-failed", {{"label", label}, {"error", error}});
      call.answer(fail(error));
    };
    if (!valid_label(label)) return report_failure("invalid window label '" + label + "'");
    auto options = window_options(label, args.value("options", json::object()));
    if (!options) return report_failure(options.error());
    if (auto created = shell.create_window(*options); !created) return report_failure(created.error());
    emit_event("window://created", {{"label", label}});
    return call.answer(json(nullptr));
  }
  call.answer(fail(unknown_command_text(cmd)));
}

}  // namespace pelko
