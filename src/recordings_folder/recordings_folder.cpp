#include "recordings_folder/recordings_folder.h"

#include <string_view>
#include <system_error>

#include "platform/desktop/folders.h"

namespace pelko {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFolderName = "Pelko";
constexpr std::string_view kFormerFolderName = "Quillmar";

}  // namespace

Result<fs::path> recordings_folder_path() {
  auto videos = videos_folder();
  if (!videos) return fail(videos.error());
  return *videos / kFolderName;
}

Result<fs::path> resolve_recordings_dir() {
  auto folder = recordings_folder_path();
  if (!folder) return folder;
  std::error_code error;
  if (auto status = fs::status(*folder, error); error || !fs::exists(status)) {
    fs::path former = folder->parent_path() / kFormerFolderName;
    // Tried again on every resolve until it succeeds; a failure is not the caller's concern.
    if (fs::is_directory(former, error)) fs::rename(former, *folder, error);
  }
  return folder;
}

}  // namespace pelko
