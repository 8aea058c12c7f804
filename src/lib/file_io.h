#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "framework/result.h"

namespace pelko {

// Whole-file reads and writes for the file commands. Failures are the system's text with
// " (os error N)".

// Refuses a path with a NUL byte, where the system's calls would stop and reach another file.
Status usable_path(std::string_view path);

// Writes every byte, repeating short and interrupted writes.
Status write_all(int fd, std::string_view bytes);

// The file's size, links followed.
Result<std::uint64_t> file_size(const std::filesystem::path& path);

// The whole file as bytes.
Result<std::string> read_file(const std::filesystem::path& path);

// The whole file, which must be UTF-8.
Result<std::string> read_text_file(const std::filesystem::path& path);

// Replaces the file's content in one step: the bytes go to a temporary file in the same folder,
// which is then renamed over the target, so a failed write leaves the old content whole.
Status replace_file(const std::filesystem::path& path, std::string_view bytes);

// Copies `from` to `to`, creating or truncating `to`; a failed copy removes what it wrote.
Status copy_file_over(const std::filesystem::path& from, const std::filesystem::path& to);

// Creates the folder and its missing parents.
Status create_folder(const std::filesystem::path& folder);

}  // namespace pelko
