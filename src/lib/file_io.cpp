#include "lib/file_io.h"

#include <system_error>

#include "lib/unicode_text.h"

namespace pelko {

namespace fs = std::filesystem;

namespace {

Result<std::string> utf8_text(Result<InputFile> file) {
  if (!file) return fail(file.error());
  auto bytes = file->read_rest();
  if (bytes && !is_valid_utf8(*bytes)) return fail("file is not valid UTF-8 text");
  return bytes;
}

}  // namespace

Result<std::string> read_text_file(const fs::path& path) { return utf8_text(InputFile::open(path)); }

Result<std::string> read_text_file(const Folder& folder, std::string_view name) {
  return utf8_text(folder.open_input(name));
}

Status create_folder(const fs::path& folder) {
  if (auto ok = usable_path(folder.native()); !ok) return ok;
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return fail(os_error_text(error.value()));
  return {};
}

}  // namespace pelko
