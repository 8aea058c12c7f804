#pragma once

#include <functional>

#include "framework/app.h"

namespace pelko {

struct RunOptions {
  bool headless = false;
  int* argc = nullptr;
  char** argv = nullptr;
  // Start-up faults a test injects; the program itself never sets them.
  bool fail_context_thread = false;
  bool fail_context_build = false;
  bool fail_app_build = false;
  StartupFaults faults;
};

// Plugins, shared states and handlers, in start-up order.
void configure(Builder& builder);

// Builds the application and runs its event loop; answers the process's exit code.
int run(const RunOptions& options);

}  // namespace pelko
