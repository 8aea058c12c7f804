#pragma once

#include <functional>
#include <map>
#include <string>

#include "framework/guarded.h"
#include "framework/result.h"
#include "platform/files.h"

namespace pelko {

// The file the sink writes, without a buffer of ours: each chunk goes straight to the system,
// so closing it needs no flush. Closed with its owner.
using ExportFile = OutputFile;

// The export sink's open output files, at most one per window, by the window's label. Windows
// write side by side (a webcam upload from the launcher while the studio exports), so one
// window's begin never touches another's file.
struct ExportState {
  Guarded<std::map<std::string, ExportFile, std::less<>>> files;
};

}  // namespace pelko
