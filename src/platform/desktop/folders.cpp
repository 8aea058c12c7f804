#include "platform/desktop/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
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

Result<fs::path> data_folder() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  fs::path base;
  if (data_home != nullptr && *data_home == '/') {
    base = data_home;
  } else {
    auto home = home_folder();
    if (!home) return fail(home.error());
    base = *home / ".local" / "share";
  }
  fs::path folder = base / "pelko";
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return fail(error.message());
  return folder;
}

namespace {

// Why `folder` is not private to this user, or nothing when it is. A link is followed only when
// asked: the folders we name ourselves sit in shared places where anyone may plant one.
std::optional<std::string> not_private(const fs::path& folder, bool follow_link) {
  struct stat info;
  if ((follow_link ? stat(folder.c_str(), &info) : lstat(folder.c_str(), &info)) != 0) return os_error_text(errno);
  if (!S_ISDIR(info.st_mode)) return "not a folder";
  if (info.st_uid != getuid()) return "owned by another user";
  if ((info.st_mode & 077) != 0) return "open to other users";
  return std::nullopt;
}

// Creates `folder` with mode 0700, or makes it so when it is already ours; why not, on failure.
std::optional<std::string> make_private(const fs::path& folder) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return os_error_text(errno);
  struct stat info;
  if (lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid()) {
    (void)chmod(folder.c_str(), 0700);
  }
  return not_private(folder, false);
}

}  // namespace

Result<fs::path> runtime_folder(const std::function<void(const std::string&)>& passed_over) {
  std::string refused;
  auto refuse = [&](const fs::path& folder, const std::string& why) {
    refused += (refused.empty() ? "" : ", ") + folder.string() + " (" + why + ")";
  };
  auto take = [&](const fs::path& folder) {
    if (!refused.empty() && passed_over)
      passed_over("runtime folder not private: " + refused + "; using " + folder.string());
    return folder;
  };
  // The session's folder is the system's: used as it is, never changed.
  if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir != nullptr && *dir != '\0') {
    fs::path session(dir);
    std::optional<std::string> why = "not an absolute path";
    if (session.is_absolute()) why = not_private(session, true);
    if (!why) return take(session);
    refuse(session, *why);
  }
  std::error_code error;
  fs::path temp = fs::temp_directory_path(error);
  if (!error) {
    fs::path own = temp / ("pelko-runtime-" + std::to_string(getuid()));
    auto why = make_private(own);
    if (!why) return take(own);
    refuse(own, *why);
  }
  // Someone else holds our name in the shared folder: a folder under the user's own cache.
  if (auto home = home_folder()) {
    const char* cache_home = std::getenv("XDG_CACHE_HOME");
    fs::path cache = (cache_home != nullptr && *cache_home == '/') ? fs::path(cache_home) : *home / ".cache";
    fs::create_directories(cache, error);
    fs::path own = cache / "pelko-runtime";
    auto why = make_private(own);
    if (!why) return take(own);
    refuse(own, *why);
  }
  return fail("no private runtime folder: " + (refused.empty() ? std::string("none found") : refused));
}

}  // namespace pelko
