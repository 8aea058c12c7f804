#pragma once

#include <filesystem>

#include "framework/result.h"

namespace pelko {

// The recordings folder: Videos/Pelko, as it stands; nothing is moved or created.
Result<std::filesystem::path> recordings_folder_path();

// The same, after a folder left under the former name, Videos/Quillmar, is moved there while
// Pelko does not exist yet. The folder is not created here.
Result<std::filesystem::path> resolve_recordings_dir();

}  // namespace pelko
