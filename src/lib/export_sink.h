#pragma once

#include <string>
#include <string_view>

#include "framework/ipc/invocation.h"
#include "framework/json.h"
#include "framework/result.h"
#include "lib/export_state.h"

namespace pelko {

class CommandTable;

// The sink's commands act on the calling window's own file (`window` is its label).

// Creates or truncates the file at `path` and makes it the window's open file, closing the one
// the window had open (what it holds stays). When the file cannot be created nothing changes.
Result<json> export_begin(ExportState& state, std::string_view window, const std::string& path);

// Appends the call's raw body to the calling window's open file.
Result<json> export_chunk(ExportState& state, const Invocation& call);

// Closes the window's open file, if it has one.
Result<json> export_end(ExportState& state, std::string_view window);

// `export_begin`, `export_chunk` and `export_end` on the program's `ExportState`.
void add_export_commands(CommandTable& table);

}  // namespace pelko
