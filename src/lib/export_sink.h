#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "framework/ipc/invocation.h"
#include "framework/json.h"
#include "framework/result.h"
#include "lib/export_state.h"

namespace pelko {

class CommandTable;

// The sink's commands act on the calling window's own file (`window` is its label). Until the
// end the bytes go to a hidden part beside the path; nothing is at the path before then.

// Opens a new part beside `path` as the window's open file. A part the window had open is
// abandoned and removed. When the part cannot be created nothing changes.
Result<json> export_begin(ExportState& state, std::string_view window, const std::string& path);

// Appends the call's raw body to the calling window's open file.
Result<json> export_chunk(ExportState& state, const Invocation& call);

// Puts the window's part on disk and renames it over the path, if the window has one open.
Result<json> export_end(ExportState& state, std::string_view window);

// Removes the window's part, if it has one open: a cancelled or failed file, or a window gone.
Result<json> export_abort(ExportState& state, std::string_view window);

// The parts listed in `list` whose writing process no longer runs are removed (a run that was
// killed midway), and the list is left with the rest.
void remove_abandoned_export_parts(const std::filesystem::path& list);

// `export_begin`, `export_chunk`, `export_end` and `export_abort` on the program's `ExportState`.
void add_export_commands(CommandTable& table);

}  // namespace pelko
