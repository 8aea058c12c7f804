#include "lib/files.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "framework/base64.h"
#include "framework/command_table.h"
#include "lib/file_io.h"
#include "lib/recordings.h"
#include "lib/unicode_text.h"
#include "platform/desktop/file_manager.h"
#include "platform/desktop/opener.h"
#include "platform/files.h"
#include "recorder/recorder.h"

namespace pelko {

namespace fs = std::filesystem;

namespace {

// In the order `delete_recording` removes them; the last is where the studio keeps a project
// file it could not read.
constexpr std::array<std::string_view, 9> kRecordingSuffixes = {
    ".mp4",         ".meta.json",    ".mouse.json",
    ".mic.wav",     ".sys.wav",      ".webcam.webm",
    ".webcam.json", ".project.json", ".project.unreadable.json",
};
constexpr std::string_view kMediaInfix = ".media-";
constexpr std::size_t kNameScalars = 120;
constexpr std::size_t kMaxExtensionChars = 5;

// The text after the last dot of the path's file name, ASCII letters lower-cased; nullopt when
// the name has no dot past its first character or the extension is not UTF-8.
std::optional<std::string> lower_extension(std::string_view path) {
  while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
  std::size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name == "." || name == "..") return std::nullopt;
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  std::string extension(name.substr(dot + 1));
  if (!is_valid_utf8(extension)) return std::nullopt;
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension;
}

std::string image_mime_type(std::string_view path) {
  std::string extension = lower_extension(path).value_or("");
  if (extension == "jpg" || extension == "jpeg") return "image/jpeg";
  if (extension == "webp") return "image/webp";
  if (extension == "gif") return "image/gif";
  if (extension == "bmp") return "image/bmp";
  if (extension == "svg") return "image/svg+xml";
  return "image/png";
}

Result<std::string> media_extension(std::string_view path) {
  std::string extension = lower_extension(path).value_or("bin");
  bool plain = std::ranges::all_of(extension, [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
  if (extension.size() > kMaxExtensionChars || !plain) return fail("unsupported file type");
  return extension;
}

// The recordings folder, opened without creating it.
Result<Folder> recordings_folder() {
  auto folder = resolve_recordings_dir();
  if (!folder) return fail(folder.error());
  return Folder::open(*folder);
}

// The same, created first with its missing parents.
Result<Folder> created_recordings_folder() {
  auto folder = resolve_recordings_dir();
  if (!folder) return fail(folder.error());
  if (auto created = create_folder(*folder); !created) return fail(created.error());
  return Folder::open(*folder);
}

// A new file "{prefix}{ms}.{extension}" of the folder; another millisecond is taken when the name is
// in use, so nothing that was there is ever written through.
Result<std::pair<std::string, OutputFile>> create_media_file(const Folder& folder, const std::string& prefix,
                                                             const std::string& extension) {
  std::uint64_t ms = now_epoch_ms();
  for (int attempt = 0; attempt < 1000; ++attempt, ++ms) {
    std::string name = prefix + std::to_string(ms) + "." + extension;
    auto created = folder.create_new(name);
    if (!created) return fail(created.error());
    if (*created) return std::pair{std::move(name), std::move(**created)};
  }
  return fail(os_error_text(EEXIST));
}

Result<json> text_or(Result<std::string> text) {
  if (!text) return fail(text.error());
  return json(std::move(*text));
}

// Arguments are read before any check of the command; the first that fails decides.
template <class Run>
CommandFn with_text(std::string key, Run run) {
  return [key = std::move(key), run](App&, const Invocation& call) -> Result<json> {
    auto value = arg<std::string>(call, key);
    if (!value) return fail(value.error());
    return run(*value);
  };
}

template <class Run>
CommandFn with_texts(std::string first_key, std::string second_key, Run run) {
  return [first_key = std::move(first_key), second_key = std::move(second_key), run](
             App&, const Invocation& call) -> Result<json> {
    auto first = arg<std::string>(call, first_key);
    if (!first) return fail(first.error());
    auto second = arg<std::string>(call, second_key);
    if (!second) return fail(second.error());
    return run(*first, *second);
  };
}

}  // namespace

Status check_file_name(std::string_view name) {
  bool valid = name.starts_with("rec-") && name.find('/') == std::string_view::npos &&
               name.find('\\') == std::string_view::npos && name.find("..") == std::string_view::npos;
  if (!valid) return fail("invalid file name");
  return {};
}

Status check_recording_id(std::string_view id) {
  if (id.find_first_of("./\\") != std::string_view::npos) return fail("invalid id");
  return {};
}

Result<json> write_recording_text(const std::string& name, const std::string& content) {
  if (auto checked = check_file_name(name); !checked) return fail(checked.error());
  auto folder = created_recordings_folder();
  if (!folder) return fail(folder.error());
  return null_or(folder->replace(name, content));
}

Result<json> read_recording_text(const std::string& name) {
  if (auto checked = check_file_name(name); !checked) return fail(checked.error());
  auto folder = recordings_folder();
  if (!folder) return fail(folder.error());
  return text_or(read_text_file(*folder, name));
}

Result<json> read_mouse_data(const std::string& id) {
  if (auto checked = check_recording_id(id); !checked) return fail(checked.error());
  auto folder = recordings_folder();
  if (!folder) return fail(folder.error());
  return text_or(read_text_file(*folder, id + ".mouse.json"));
}

Result<json> read_text_abs(const std::string& path) { return text_or(read_text_file(path)); }

Result<json> rename_recording(const std::string& id, const std::string& name) {
  if (auto checked = check_recording_id(id); !checked) return fail(checked.error());
  auto folder = recordings_folder();
  if (!folder) return fail(folder.error());
  std::string file = id + ".meta.json";
  auto read = read_metadata(*folder, file);
  if (!read) return fail(read.error());
  json& meta = *read;
  std::string_view trimmed = trim_white_space(name);
  if (meta.is_object()) {
    if (trimmed.empty()) meta.erase("name");
    else meta["name"] = std::string(first_scalars(trimmed, kNameScalars));
  }
  // `json` keeps object keys sorted at every depth, and integers and floats apart.
  return null_or(folder->replace(file, meta.dump(2, ' ', false, json::error_handler_t::replace)));
}

Result<json> delete_recording(const std::string& id) {
  if (auto checked = check_recording_id(id); !checked) return fail(checked.error());
  auto path = resolve_recordings_dir();
  if (!path) return fail(path.error());
  // No folder holds no files.
  auto folder = Folder::open(*path);
  if (!folder) return json(nullptr);
  for (std::string_view suffix : kRecordingSuffixes) {
    std::string file = id + std::string(suffix);
    // A link goes, not what it points at.
    if (!folder->entry(file)) continue;
    if (auto removed = folder->remove(file); !removed) return fail(removed.error());
  }
  std::string media_prefix = id + std::string(kMediaInfix);
  // Media are extras: one that will not go does not fail the deletion.
  for (const auto& file : folder->names()) {
    if (file.starts_with(media_prefix)) (void)folder->remove(file);
  }
  return json(nullptr);
}

Result<json> import_media(const std::string& id, const std::string& path) {
  if (auto checked = check_recording_id(id); !checked) return fail(checked.error());
  auto source = InputFile::open(path);
  if (!source) return fail(source.error());
  // Copied no further than this size, should the file grow meanwhile.
  if (source->size_bytes() > kMaxImportBytes) return fail("File is larger than 1 GB");
  auto extension = media_extension(path);
  if (!extension) return fail(extension.error());
  auto folder = created_recordings_folder();
  if (!folder) return fail(folder.error());
  auto created = create_media_file(*folder, id + std::string(kMediaInfix), *extension);
  if (!created) return fail(created.error());
  auto& [name, target] = *created;
  Status copied = source->copy_rest(target);
  if (copied) copied = target.close();
  if (!copied) {
    (void)folder->remove(name);
    return fail(copied.error());
  }
  return json(name);
}

Result<json> read_image_data_url(const std::string& path) {
  auto image = InputFile::open(path);
  if (!image) return fail(image.error());
  if (image->size_bytes() > kMaxImageBytes) return fail("Image is larger than 24 MB");
  auto bytes = image->read_rest();
  if (!bytes) return fail(bytes.error());
  return json("data:" + image_mime_type(path) + ";base64," + base64_encode(*bytes));
}

Result<json> reveal_in_explorer(const std::string& path) {
  if (auto ok = usable_path(path); !ok) return fail(ok.error());
  std::error_code error;
  fs::path file = fs::absolute(path, error);
  if (error) file = path;
  if (show_in_file_manager(file)) return json(nullptr);
  // No file manager to ask: its folder is the next best thing.
  fs::path folder = file.has_parent_path() ? file.parent_path() : file;
  return null_or(open_folder(folder.string()));
}

void add_file_commands(CommandTable& table) {
  // The folder may sit on a file system that hangs, and a media copy takes a while: off the loop,
  // in one lane, so that a page's writes land in the order it sent them.
  auto files = [&table](std::string name, CommandFn run) {
    table.add_off_loop(std::move(name), kFilesLane, std::move(run));
  };
  files("write_recording_text", with_texts("name", "content", write_recording_text));
  files("read_recording_text", with_text("name", read_recording_text));
  files("read_mouse_data", with_text("id", read_mouse_data));
  files("read_text_abs", with_text("path", read_text_abs));
  files("rename_recording", with_texts("id", "name", rename_recording));
  files("delete_recording", with_text("id", delete_recording));
  files("import_media", with_texts("id", "path", import_media));
  files("read_image_data_url", with_text("path", read_image_data_url));
  // Waits for the file manager's bus and for the opener's verdict.
  table.add_off_loop("reveal_in_explorer", kOpenerLane, with_text("path", reveal_in_explorer));
}

}  // namespace pelko
