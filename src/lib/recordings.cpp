#include "lib/recordings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "lib/command_table.h"

namespace pelko {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMetaSuffix = ".meta.json";

// Bytes of a path that are not UTF-8 become U+FFFD: the page takes Unicode text only.
std::string lossy_text(const std::string& bytes) {
  return json::parse(json(bytes).dump(-1, ' ', false, json::error_handler_t::replace)).get<std::string>();
}

// POSIX reads: a stream would throw on a directory of that name.
std::optional<std::string> read_whole_file(const fs::path& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[65536];
  ssize_t count = 0;
  while ((count = read(fd, buffer, sizeof buffer)) > 0 || (count < 0 && errno == EINTR)) {
    if (count > 0) text.append(buffer, static_cast<std::size_t>(count));
  }
  close(fd);
  if (count < 0) return std::nullopt;
  return text;
}

// A recording's metadata with the size of its video, or nullopt when it is not listed.
std::optional<json> read_entry(const fs::path& folder, const fs::path& meta_file) {
  auto text = read_whole_file(meta_file);
  if (!text) return std::nullopt;
  // The parser also refuses text that is not UTF-8.
  json entry = json::parse(*text, nullptr, false);
  if (entry.is_discarded() || !entry.is_object()) return std::nullopt;
  auto video = entry.find("videoFile");
  if (video == entry.end() || !video->is_string()) return std::nullopt;
  struct stat info;
  if (stat((folder / video->get<std::string>()).c_str(), &info) != 0) return std::nullopt;
  entry["sizeBytes"] = static_cast<std::uint64_t>(info.st_size);
  return entry;
}

// Newest first by `startedAtMs`; anything that is not a whole non-negative number counts as 0.
std::uint64_t sort_key(const json& entry) {
  auto started = entry.find("startedAtMs");
  if (started == entry.end() || !started->is_number_unsigned()) return 0;
  return started->get<std::uint64_t>();
}

}  // namespace

Result<json> recordings_dir() {
  auto folder = resolve_recordings_dir();
  if (!folder) return fail(folder.error());
  std::error_code error;
  fs::create_directories(*folder, error);
  if (error) return fail(os_error_text(error.value()));
  return lossy_text(folder->string());
}

Result<json> list_recordings() {
  auto folder = resolve_recordings_dir();
  if (!folder) return fail(folder.error());
  std::vector<std::pair<std::uint64_t, json>> found;
  std::error_code error;
  // A folder that cannot be listed holds no recordings.
  for (fs::directory_iterator it(*folder, error), end; !error && it != end; it.increment(error)) {
    if (!it->path().filename().string().ends_with(kMetaSuffix)) continue;
    if (auto entry = read_entry(*folder, it->path())) {
      std::uint64_t key = sort_key(*entry);
      found.emplace_back(key, std::move(*entry));
    }
  }
  // Equal keys keep the folder's order.
  std::ranges::stable_sort(found, std::ranges::greater{}, &std::pair<std::uint64_t, json>::first);
  json entries = json::array();
  for (auto& [key, entry] : found) entries.push_back(std::move(entry));
  return entries;
}

void add_recording_commands(CommandTable& table) {
  table.add("recordings_dir", [](App&, const Invocation&) { return recordings_dir(); });
  table.add("list_recordings", [](App&, const Invocation&) { return list_recordings(); });
}

}  // namespace pelko
