#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/ipc/invocation.h"
#include "framework/json.h"
#include "platform/child_process.h"

namespace pelko {

class App;
class CommandTable;

// The window label of the page an export engine loads.
inline constexpr const char* kExportEngineLabel = "export";
// Sent to every window when an engine's run ends: {ok, result | error, started}.
inline constexpr const char* kExportEngineEnded = "export-engine://ended";
// Sent to every window as the engine's page reports its progress: {progress, stage}.
inline constexpr const char* kExportEngineProgress = "export-engine://progress";

struct EngineRun;

// The export engine: a browser the program starts headless for one export, loading the page
// under the label "export" over the same loopback server, and ends after it.
struct ExportEngineState {
  // Where the engine is found (none: exports run in the studio's own page) and how it is started.
  std::function<std::optional<std::filesystem::path>()> find_engine;
  ChildLauncher launch = start_child_process;
  // How long the engine may take to take the page.
  int start_timeout_ms = 20000;
  // How long its page may take to ask for its job (from the start), to report progress first (it
  // loads the recording before that, within limits of its own), and then between reports.
  std::chrono::milliseconds job_deadline{45'000};
  std::chrono::milliseconds first_progress_deadline{180'000};
  std::chrono::milliseconds progress_deadline{120'000};
  // Where the engine's standard error is kept (none: nowhere), one run at a time.
  std::function<std::optional<std::filesystem::path>()> error_log;

  ExportEngineState();
  ~ExportEngineState();

  std::mutex mutex;
  std::shared_ptr<EngineRun> run;
  // Ended runs whose engine is being stopped and its profile removed; joined and dropped once done.
  struct Stopping {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Stopping> stopping;
};

// `chromium` on PATH, or the program PELKO_EXPORT_ENGINE names ("none": no engine).
std::optional<std::filesystem::path> find_export_engine();

// The profile folders that runs of processes now gone left in the temporary folder.
void remove_abandoned_engine_profiles();

// A call that claims to be the engine's (its label, or a run token) must carry the running
// export's token; any other call passes. The engine's page that presents it is the run's.
Status allow_engine_call(App& app, const Invocation& call);

// export_engine_start, export_engine_job, export_engine_finish and export_engine_cancel.
void add_export_engine_commands(CommandTable& table);

}  // namespace pelko
