#include "lib/export_sink.h"

#include "framework/command_table.h"

namespace pelko {

Result<json> export_begin(ExportState& state, std::string_view window, const std::string& path) {
  auto file = ExportFile::create(path, ExportFile::Create::replace);
  if (!file) return fail(file.error());
  auto guard = state.files.lock();
  if (!guard) return fail(guard.error());
  auto& files = **guard;
  if (auto previous = files.find(window); previous != files.end()) files.erase(previous);
  files.emplace(std::string(window), std::move(*file));
  return nullptr;
}

Result<json> export_chunk(ExportState& state, const Invocation& call) {
  if (!call.has_raw_body()) return fail("expected raw body");
  auto guard = state.files.lock();
  if (!guard) return fail(guard.error());
  auto& files = **guard;
  auto open = files.find(call.window_label);
  if (open == files.end()) return fail("export not started");
  if (auto written = open->second.write_all(std::get<std::string>(call.body)); !written) return fail(written.error());
  return nullptr;
}

Result<json> export_end(ExportState& state, std::string_view window) {
  auto guard = state.files.lock();
  if (!guard) return fail(guard.error());
  auto& files = **guard;
  if (auto open = files.find(window); open != files.end()) files.erase(open);
  return nullptr;
}

namespace {

template <class Command>
CommandFn on_export_state(Command command) {
  return [command](App& app, const Invocation& call) -> Result<json> {
    ExportState* state = app.states().try_get<ExportState>();
    if (state == nullptr) return fail("the export sink is not registered");
    return command(*state, call);
  };
}

}  // namespace

void add_export_commands(CommandTable& table) {
  table.add("export_begin", on_export_state([](ExportState& state, const Invocation& call) -> Result<json> {
              auto path = arg<std::string>(call, "path");
              if (!path) return fail(path.error());
              return export_begin(state, call.window_label, *path);
            }));
  table.add("export_chunk", on_export_state(export_chunk));
  table.add("export_end", on_export_state([](ExportState& state, const Invocation& call) {
              return export_end(state, call.window_label);
            }));
}

}  // namespace pelko
