#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "framework/result.h"
#include "platform/files.h"

namespace pelko {

// Whole-file reads for the file commands, on the platform's safe files. Failures are the
// system's text with " (os error N)", or the platform's texts for links and special files.

// The whole file, which must be UTF-8: a file the user picked, or one of a folder by name.
Result<std::string> read_text_file(const std::filesystem::path& path);
Result<std::string> read_text_file(const Folder& folder, std::string_view name);

// Creates the folder and its missing parents.
Status create_folder(const std::filesystem::path& folder);

}  // namespace pelko
