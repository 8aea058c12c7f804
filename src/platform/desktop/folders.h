#pragma once

#include <filesystem>

#include "framework/result.h"

namespace pelko {

// The user's Videos folder: XDG_VIDEOS_DIR from the user-dirs file, else ~/Videos.
// Fails with "unknown path" when there is no home folder to resolve against.
Result<std::filesystem::path> videos_folder();

// The user's home folder ($HOME, else the password database).
Result<std::filesystem::path> home_folder();

// A private per-user folder for sockets and secrets: $XDG_RUNTIME_DIR, else a folder of our own
// created with mode 0700.
Result<std::filesystem::path> runtime_folder();

}  // namespace pelko
