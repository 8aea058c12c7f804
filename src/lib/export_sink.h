#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "framework/ipc/invocation.h"
#include "framework/json.h"
#include "framework/result.h"
#include "lib/export_state.h"

namespace pelko {

class CommandTable;

// The sink's commands act on the calling socket's own file (`owner` is its connection id). Until
// the end the bytes go to a hidden part beside the path, locked by its writer; nothing is at the
// path before then.

// Opens a new part beside `path` as the owner's open file. A part the owner had open is
// abandoned and removed. When the part cannot be created nothing changes.
Result<json> export_begin(ExportState& state, std::uint64_t owner, const std::string& path);

// Appends the call's raw body to the calling socket's open file.
Result<json> export_chunk(ExportState& state, const Invocation& call);

// Puts the owner's part on disk and renames it over the path, if the owner has one open.
Result<json> export_end(ExportState& state, std::uint64_t owner);

// Removes the owner's part, if it has one open: a cancelled or failed file, or a page gone.
Result<json> export_abort(ExportState& state, std::uint64_t owner);

// The parts listed in `list` whose writer no longer holds them (a run that was killed midway)
// are removed, and the list is left with the rest.
void remove_abandoned_export_parts(const std::filesystem::path& list);

// `export_begin`, `export_chunk`, `export_end` and `export_abort` on the program's `ExportState`.
void add_export_commands(CommandTable& table);

}  // namespace pelko
