#pragma once

#include <filesystem>

#include "framework/json.h"
#include "framework/result.h"
#include "recordings_folder/recordings_folder.h"

namespace pelko {

class CommandTable;

// The folder's path, creating it first.
Result<json> recordings_dir();

// Every recording whose video still exists: its metadata with `sizeBytes` set, newest first.
// A missing folder lists nothing and is not created.
Result<json> list_recordings();

// `recordings_dir` and `list_recordings`.
void add_recording_commands(CommandTable& table);

}  // namespace pelko
