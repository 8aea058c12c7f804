#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/json.h"
#include "platform/child_process.h"

namespace pelko {

class App;
class CommandTable;

// The window label of the page an export engine loads.
inline constexpr const char* kExportEngineLabel = "export";
// Sent to every window when an engine's run ends: {ok, result | error, started}.
inline constexpr const char* kExportEngineEnded = "export-engine://ended";

struct EngineRun;

// The export engine: a browser the program starts headless for one export, loading the page
// under the label "export" over the same loopback server, and ends after it.
struct ExportEngineState {
  // Where the engine is found (none: exports run in the studio's own page) and how it is started.
  std::function<std::optional<std::filesystem::path>()> find_engine;
  ChildLauncher launch = start_child_process;
  // How long the engine may take to take the page.
  int start_timeout_ms = 20000;

  ExportEngineState();
  ~ExportEngineState();

  std::mutex mutex;
  std::shared_ptr<EngineRun> run;
  // Ended runs whose engine is still being stopped and its profile removed.
  std::vector<std::thread> stopping;
};

// `chromium` on PATH, or the program PELKO_EXPORT_ENGINE names ("none": no engine).
std::optional<std::filesystem::path> find_export_engine();

// export_engine_start, export_engine_job, export_engine_finish and export_engine_cancel.
void add_export_engine_commands(CommandTable& table);

}  // namespace pelko
