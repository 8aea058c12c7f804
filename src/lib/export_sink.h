#pragma once

#include <string>

#include "framework/ipc/invocation.h"
#include "framework/json.h"
#include "framework/result.h"
#include "lib/export_state.h"

namespace pelko {

class CommandTable;

// Creates or truncates the file at `path` and makes it the sink's open file, closing the one
// that was open (what it holds stays). When the file cannot be created the sink is unchanged.
Result<json> export_begin(ExportState& state, const std::string& path);

// Appends the call's raw body to the open file.
Result<json> export_chunk(ExportState& state, const Invocation& call);

// Closes the open file, if there is one.
Result<json> export_end(ExportState& state);

// `export_begin`, `export_chunk` and `export_end` on the program's `ExportState`.
void add_export_commands(CommandTable& table);

}  // namespace pelko
