#include "lib/recordings_folder.h"

#include <sys/stat.h>

#include <cstdio>
#include <string_view>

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
  struct stat info;
  if (stat(folder->c_str(), &info) != 0) {
    fs::path former = folder->parent_path() / kFormerFolderName;
    // Tried again on every resolve until it succeeds; a failure is not the caller's concern.
    if (stat(former.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) (void)std::rename(former.c_str(), folder->c_str());
  }
  return folder;
}

}  // namespace pelko
