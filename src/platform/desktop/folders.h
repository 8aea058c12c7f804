#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "framework/result.h"

namespace pelko {

// The user's Videos folder: XDG_VIDEOS_DIR from the user-dirs file, else ~/Videos.
// Fails with "unknown path" when there is no home folder to resolve against.
Result<std::filesystem::path> videos_folder();

// The user's home folder ($HOME, else the password database).
Result<std::filesystem::path> home_folder();

// The program's folder of the user's data: $XDG_DATA_HOME/pelko, else ~/.local/share/pelko,
// created when missing.
Result<std::filesystem::path> data_folder();

// A private per-user folder for sockets and secrets: $XDG_RUNTIME_DIR when it is private, else a
// folder of our own with mode 0700, "pelko-runtime-<uid>" in the temporary folder or, when that
// name is taken by someone else, "pelko-runtime" in the user's cache folder. When a folder is
// passed over, `passed_over` hears which, why and what is used instead.
Result<std::filesystem::path> runtime_folder(const std::function<void(const std::string&)>& passed_over = {});

}  // namespace pelko
