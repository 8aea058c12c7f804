#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "framework/result.h"

namespace pelko {

// One file of the built page: its request path and its bytes as one brotli stream.
struct AssetEntry {
  std::string_view key;
  const unsigned char* data;
  std::size_t size_bytes;
};

// The embedded page, generated at build time; entries are sorted by key.
class AssetTable {
 public:
  constexpr AssetTable(const AssetEntry* entries, std::size_t count) : entries_(entries, count) {}

  // Exact lookup: no fallbacks, no entry for "/".
  std::optional<std::span<const unsigned char>> lookup(std::string_view path) const;
  std::span<const AssetEntry> entries() const { return entries_; }

 private:
  std::span<const AssetEntry> entries_;
};

// Decompresses one stored entry; each request decompresses anew.
Result<std::string> decompress_asset(std::span<const unsigned char> stored);

// Content type chosen by the file's extension.
std::string_view content_type_for(std::string_view path);

}  // namespace pelko
