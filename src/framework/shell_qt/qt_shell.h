#pragma once

#include <memory>

#include "framework/shell.h"

namespace pelko {

// The desktop shell: one top-level web view per window, on the Qt event loop.
std::unique_ptr<Shell> make_qt_shell(int& argc, char** argv);

}  // namespace pelko
