#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "framework/json.h"
#include "framework/result.h"
#include "platform/files.h"
#include "recordings_folder/recordings_folder.h"

namespace pelko {

class CommandTable;

// A metadata file may be this large; the recorder's are a few hundred bytes.
inline constexpr std::uint64_t kMaxMetadataBytes = 1u << 20;

// A recording's metadata file of the folder, parsed. One larger than kMaxMetadataBytes is
// refused unread.
Result<json> read_metadata(const Folder& folder, std::string_view name);

// The folder's path, creating it first.
Result<json> recordings_dir();

// Every recording whose video still exists: its metadata with `sizeBytes` set, newest first.
// A missing folder lists nothing and is not created.
Result<json> list_recordings();

// `recordings_dir` and `list_recordings`.
void add_recording_commands(CommandTable& table);

}  // namespace pelko
