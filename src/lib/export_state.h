#pragma once

#include <fstream>
#include <optional>

#include "framework/guarded.h"

namespace pelko {

// The export sink's open output file, if any.
struct ExportState {
  Guarded<std::optional<std::ofstream>> file;
};

}  // namespace pelko
