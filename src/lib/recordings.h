#pragma once

#include <filesystem>

#include "framework/json.h"
#include "framework/result.h"

namespace pelko {

class CommandTable;

// The recordings folder: Videos/Pelko. A folder left under the former name, Videos/Quillmar, is
// moved there while Pelko does not exist yet. The folder is not created here.
Result<std::filesystem::path> resolve_recordings_dir();

// The folder's path, creating it first.
Result<json> recordings_dir();

// Every recording whose video still exists: its metadata with `sizeBytes` set, newest first.
// A missing folder lists nothing and is not created.
Result<json> list_recordings();

// `recordings_dir` and `list_recordings`.
void add_recording_commands(CommandTable& table);

}  // namespace pelko
