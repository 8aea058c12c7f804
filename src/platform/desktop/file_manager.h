#pragma once

#include <filesystem>
#include <string>

#include "framework/result.h"

namespace pelko {

// Asks the desktop's file manager over the session bus to show the file selected
// (org.freedesktop.FileManager1.ShowItems). Does not wait for the file manager: it fails only when
// there is no session bus or no file manager on it, and the caller then opens the folder itself.
Status show_in_file_manager(const std::filesystem::path& file);

// "file://" and the absolute path, every byte other than unreserved characters and "/"
// percent-encoded.
std::string file_uri(const std::filesystem::path& absolute_path);

}  // namespace pelko
