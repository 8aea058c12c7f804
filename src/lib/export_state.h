#pragma once

#include <optional>

#include "framework/guarded.h"
#include "framework/result.h"
#include "platform/files.h"

namespace pelko {

// The file the sink writes, without a buffer of ours: each chunk goes straight to the system,
// so closing it needs no flush. Closed with its owner.
using ExportFile = OutputFile;

// The export sink's open output file, if any.
struct ExportState {
  Guarded<std::optional<ExportFile>> file;
};

}  // namespace pelko
