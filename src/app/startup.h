#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/app.h"
#include "framework/shell.h"

namespace pelko {

struct RunOptions {
  bool headless = false;
  int* argc = nullptr;
  char** argv = nullptr;
  // Builds the desktop shell; the executable hands in the Qt one, so that nothing else links it.
  std::function<std::unique_ptr<Shell>(int& argc, char** argv)> desktop_shell;
  // Start-up faults a test injects; the program itself never sets them.
  bool fail_context_thread = false;
  bool fail_context_build = false;
  bool fail_app_build = false;
  // Another identifier (a test's own), so its single-instance socket meets no running Pelko.
  std::optional<std::string> identifier;
  StartupFaults faults;
};

// Writes the per-run secret to a new file in the user's runtime folder, readable by the user
// only, and answers its path; the headless shell hands this path to a test harness.
Result<std::filesystem::path> write_secret_file(const std::string& secret, const std::string& name);

// The end of a headless run: writes the secret file under `name`, prints the server's origin and
// the file's path (the two lines a test harness reads), runs the loop with SIGTERM and SIGINT
// ending it, and removes the file. Answers the exit code, or why the file could not be written.
Result<int> run_headless(App& app, const std::string& name);

// Stops a take that is still running when the program ends, through the normal stop.
void stop_running_take(App& app);

// The updater's guard: the text that refuses an install while a recording runs.
std::optional<std::string> refuse_install_while_recording(App& app);

// Plugins, shared states and handlers, in start-up order.
void configure(Builder& builder, std::vector<std::string> arguments = {});

// Builds the application and runs its event loop; answers the process's exit code.
int run(const RunOptions& options);

}  // namespace pelko
