#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pelko {

// The value of one hexadecimal digit, either case; -1 for any other character.
int hex_value(char c);

// "/asset/<percent-encoded absolute path>": files inside the scope folder and below only, judged
// after `..` and symbolic links are resolved.
struct AssetLookup {
  int status = 403;  // 200 (found), 403 (refused), 404 (inside the scope but absent)
  std::filesystem::path file;
};

std::optional<std::string> percent_decode(std::string_view text);
AssetLookup resolve_asset(std::string_view encoded_path, const std::optional<std::filesystem::path>& scope);

// One byte range of a file, both ends inclusive.
struct ByteRange {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
};

struct RangeRequest {
  bool satisfiable = true;
  std::optional<ByteRange> range;  // none: the whole file
};

// Reads a "Range: bytes=..." header against a file size; a header we do not understand (several
// ranges, another unit) serves the whole file, as a server may.
RangeRequest parse_range(std::string_view header, std::uint64_t size_bytes);

// The MIME type of a file served through the asset protocol, by extension.
std::string asset_content_type(const std::filesystem::path& file);

}  // namespace pelko
