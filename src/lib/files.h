#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/json.h"
#include "framework/result.h"

namespace pelko {

class CommandTable;

// An imported file may be this large, not larger; so may an image read as a data URL.
inline constexpr std::uint64_t kMaxImportBytes = 1'073'741'824;
inline constexpr std::uint64_t kMaxImageBytes = 25'165'824;

// A file of the recordings folder addressed by name: begins with "rec-", holds no "/", no "\"
// and no "..". Fails with "invalid file name".
Status check_file_name(std::string_view name);

// A recording id: no ".", "/" or "\". Fails with "invalid id".
Status check_recording_id(std::string_view id);

// The recordings folder's text files by name: the studio project, the webcam timing.
Result<json> write_recording_text(const std::string& name, const std::string& content);
Result<json> read_recording_text(const std::string& name);
// The pointer track's text, unparsed.
Result<json> read_mouse_data(const std::string& id);
// A text file the user picked anywhere.
Result<json> read_text_abs(const std::string& path);

// Sets or removes the recording's `name` in its metadata and writes the file back pretty-printed.
Result<json> rename_recording(const std::string& id, const std::string& name);
// Deletes the recording's own files, stopping at the first that cannot go, then its media.
Result<json> delete_recording(const std::string& id);
// Copies a picked file into the folder as "{id}.media-{ms}.{ext}" and answers that name.
Result<json> import_media(const std::string& id, const std::string& path);
// "data:{mime};base64,..." of a picture the user picked.
Result<json> read_image_data_url(const std::string& path);
// Shows the file in the file manager, else opens its folder; does not wait for either.
Result<json> reveal_in_explorer(const std::string& path);

// The commands above.
void add_file_commands(CommandTable& table);

}  // namespace pelko
