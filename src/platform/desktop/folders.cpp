#include "platform/desktop/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace pelko {

namespace fs = std::filesystem;

Result<fs::path> home_folder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') return fs::path(home);
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr && *entry->pw_dir == '/') {
    return fs::path(entry->pw_dir);
  }
  return fail("unknown path");
}

namespace {

// Reads XDG_VIDEOS_DIR="..." from the user-dirs file; "$HOME/" expands to the home folder.
std::optional<fs::path> videos_from_user_dirs(const fs::path& home) {
  const char* config_home = std::getenv("XDG_CONFIG_HOME");
  fs::path config = (config_home != nullptr && *config_home == '/') ? fs::path(config_home) : home / ".config";
  std::ifstream in(config / "user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    static constexpr std::string_view kKey = "XDG_VIDEOS_DIR=\"";
    if (!line.starts_with(kKey) || line.back() != '"') continue;
    std::string value = line.substr(kKey.size(), line.size() - kKey.size() - 1);
    if (value.starts_with("$HOME")) return home / fs::path(value.substr(5)).relative_path();
    if (value.starts_with("/")) return fs::path(value);
  }
  return std::nullopt;
}

}  // namespace

Result<fs::path> videos_folder() {
  auto home = home_folder();
  if (!home) return fail(home.error());
  if (auto configured = videos_from_user_dirs(*home)) return *configured;
  return *home / "Videos";
}

Result<fs::path> runtime_folder() {
  if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir != nullptr && *dir == '/') return fs::path(dir);
  fs::path own = fs::temp_directory_path() / ("pelko-runtime-" + std::to_string(getuid()));
  if (mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) return fail(os_error_text(errno));
  struct stat info;
  if (lstat(own.c_str(), &info) != 0) return fail(os_error_text(errno));
  // Someone else's folder, or a link, is not private.
  if (!S_ISDIR(info.st_mode) || info.st_uid != getuid() || (info.st_mode & 077) != 0) {
    return fail("runtime folder " + own.string() + " is not private");
  }
  return own;
}

}  // namespace pelko
