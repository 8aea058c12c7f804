#include "lib/window_commands.h"

#include "config/embedded.h"
#include "platform/desktop/opener.h"
#include "platform/png/png.h"

namespace pelko {

namespace {

// Shows a window, then restores and focuses it; only a refused show is an error.
Result<json> bring_forward(App& app, const std::string& label) {
  Shell& shell = app.shell();
  if (!shell.has_window(label)) return json(nullptr);
  if (auto shown = shell.show(label); !shown) return fail(shown.error());
  (void)shell.unminimize(label);
  (void)shell.focus(label);
  return json(nullptr);
}

}  // namespace

bool is_allowed_url(const std::string& url) {
  return url.starts_with("https://") || url.starts_with("http://localhost:") || url.starts_with("http://127.0.0.1:");
}

void set_app_icon(App& app, const std::string& label) {
  auto image = decode_png(embedded::program_icon_png);
  if (!image) return;
  (void)app.shell().set_icon(label, image->pixels, image->width, image->height);
}

Status exclude_from_capture(App& app, const std::string& label) {
  auto handle = app.shell().native_handle(label);
  if (!handle) return fail(handle.error());
  app.excluded_windows().add(label, *handle);
  return {};
}

void add_window_commands(CommandTable& table) {
  table.add("show_studio", [](App& app, const Invocation&) { return bring_forward(app, "main"); });
  table.add("show_launcher", [](App& app, const Invocation&) { return bring_forward(app, "launcher"); });
  table.add("hide_launcher", [](App& app, const Invocation&) -> Result<json> {
    if (!app.shell().has_window("launcher")) return json(nullptr);
    return null_or(app.shell().hide("launcher"));
  });
  table.add("brand_window", [](App& app, const Invocation& call) -> Result<json> {
    if (!app.shell().has_window(call.window_label)) {
      return fail("the caller is not the web view of a window ('" + call.window_label + "')");
    }
    set_app_icon(app, call.window_label);
    return json(nullptr);
  });
  table.add("exclude_window_from_capture", [](App& app, const Invocation& call) -> Result<json> {
    auto label = arg<std::string>(call, "label");
    if (!label) return fail(label.error());
    if (!app.shell().has_window(*label)) return fail("no window '" + *label + "'");
    return null_or(exclude_from_capture(app, *label));
  });
  table.add("quit_app", [](App& app, const Invocation&) -> Result<json> {
    // A loop that cannot take the request is ending already: the end of the loop stops a running
    // take and joins the threads, which ending the process here would cut short.
    (void)end_program(app);
    return json(nullptr);
  });
  table.add("open_url", [](App&, const Invocation& call) -> Result<json> {
    auto url = arg<std::string>(call, "url");
    if (!url) return fail(url.error());
    if (!is_allowed_url(*url)) return fail("only web pages can be opened");
    return null_or(open_with_default_handler(*url));
  });
}

Status setup(App& app) {
  for (const auto& label : app.shell().labels()) set_app_icon(app, label);
  if (app.shell().has_window("launcher")) (void)exclude_from_capture(app, "launcher");
  return {};
}

void on_window_event(App& app, const std::string& label, WindowEvent& event) {
  if (label != "main" || event.kind != WindowEvent::Kind::CloseRequested) return;
  auto launcher = app.shell().info("launcher");
  if (launcher && launcher->visible) {
    event.prevent_close = true;
    (void)app.shell().hide("main");
    return;
  }
  // The studio's page writes an edit it has not saved yet before the program ends, so its window
  // stays until then, hidden.
  if (!end_program(app)) return;
  event.prevent_close = true;
  (void)app.shell().hide("main");
}

bool end_program(App& app) { return app.request_exit_after_saves(0, kSaveBeforeExitWait); }

void on_second_instance(App& app, const std::vector<std::string>&, const std::string&) {
  Shell& shell = app.shell();
  if (!shell.has_window("main")) return;
  (void)shell.show("main");
  (void)shell.unminimize("main");
  (void)shell.focus("main");
}

}  // namespace pelko
