#include "lib/recordings.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/command_table.h"
#include "lib/file_io.h"
#include "lib/unicode_text.h"
#include "platform/files.h"

namespace pelko {

namespace {

constexpr std::string_view kMetaSuffix = ".meta.json";

// Bytes of a path that are not UTF-8 become U+FFFD: the page takes Unicode text only.
std::string lossy_text(const std::string& bytes) {
  return json::parse(json(bytes).dump(-1, ' ', false, json::error_handler_t::replace)).get<std::string>();
}

// The size the listing gives a video: a bare name of a file in the folder is looked at, without
// following a link; a name that leads anywhere else is not, and reads 0. Nullopt when the
// folder has no such entry: the recording is not listed then.
std::optional<std::uint64_t> video_size(const Folder& folder, const std::string& name) {
  bool bare = !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
              name.find('\0') == std::string::npos;
  if (!bare) return 0;
  auto entry = folder.entry(name);
  if (!entry) return std::nullopt;
  return entry->kind == Folder::Kind::link ? 0 : entry->size_bytes;
}

// A recording's metadata with the size of its video, or nullopt when it is not listed.
std::optional<json> read_entry(const Folder& folder, const std::string& meta_file) {
  // Unreadable, too large, not JSON or nested too deep: not listed.
  auto entry = read_metadata(folder, meta_file);
  if (!entry || !entry->is_object()) return std::nullopt;
  auto video = entry->find("videoFile");
  if (video == entry->end() || !video->is_string()) return std::nullopt;
  auto size_bytes = video_size(folder, video->get<std::string>());
  if (!size_bytes) return std::nullopt;
  (*entry)["sizeBytes"] = *size_bytes;
  return std::move(*entry);
}

// Newest first by `startedAtMs`; anything that is not a whole non-negative number counts as 0.
std::uint64_t sort_key(const json& entry) {
  auto started = entry.find("startedAtMs");
  if (started == entry.end() || !started->is_number_unsigned()) return 0;
  return started->get<std::uint64_t>();
}

}  // namespace

Result<json> read_metadata(const Folder& folder, std::string_view name) {
  auto file = folder.open_input(name);
  if (!file) return fail(file.error());
  if (file->size_bytes() > kMaxMetadataBytes) return fail("metadata file is larger than 1 MB");
  auto text = file->read_rest();
  if (!text) return fail(text.error());
  if (!is_valid_utf8(*text)) return fail("file is not valid UTF-8 text");
  return parse_json(*text);
}

Result<json> recordings_dir() {
  auto folder = resolve_recordings_dir();
  if (!folder) return fail(folder.error());
  if (auto created = create_folder(*folder); !created) return fail(created.error());
  return lossy_text(folder->string());
}

Result<json> list_recordings() {
  auto folder = resolve_recordings_dir();
  if (!folder) return fail(folder.error());
  std::vector<std::pair<std::uint64_t, json>> found;
  // A folder that cannot be listed holds no recordings.
  auto opened = Folder::open(*folder);
  for (const auto& name : opened ? opened->names() : std::vector<std::string>{}) {
    if (!name.ends_with(kMetaSuffix)) continue;
    if (auto entry = read_entry(*opened, name)) {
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
