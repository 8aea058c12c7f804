#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "framework/guarded.h"
#include "framework/result.h"
#include "platform/files.h"

namespace pelko {

// The file the sink writes, without a buffer of ours: each chunk goes straight to the system,
// so closing it needs no flush. Closed with its owner.
using ExportFile = OutputFile;

// A file being written: its bytes go to a hidden part beside the chosen name, which becomes the
// file only at the end, so the chosen path never holds half a file. A device or a FIFO the user
// chose is written as it is (`part_name` empty): there is nothing to rename over it.
struct OpenExport {
  Folder folder;
  std::string name;       // the chosen file's name in `folder`
  std::string part_name;  // the part's name there
  ExportFile file;

  bool direct() const { return part_name.empty(); }
  std::filesystem::path part_path() const { return folder.path() / part_name; }
};

// The export sink's open output files, at most one per page socket, by the socket's connection id
// (a label is only what the page says it is). Pages write side by side (a webcam upload from the
// launcher while the studio exports), so one page's begin never touches another's file.
struct ExportState {
  Guarded<std::map<std::uint64_t, OpenExport>> files;
  // Where the paths of the open parts are listed, so that the parts a killed run left are found
  // at the next start; none: not listed.
  std::optional<std::filesystem::path> parts_list;
};

}  // namespace pelko
