#include "framework/ipc/asset_protocol.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace pelko {

namespace fs = std::filesystem;

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

namespace {

bool inside(const fs::path& file, const fs::path& folder) {
  auto f = file.begin();
  for (auto d = folder.begin(); d != folder.end(); ++d, ++f) {
    if (d->empty()) continue;  // a trailing separator
    if (f == file.end() || *f != *d) return false;
  }
  return true;
}

std::optional<std::uint64_t> number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    int high = hex_value(text[i + 1]);
    int low = hex_value(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  if (out.find('\0') != std::string::npos) return std::nullopt;
  return out;
}

AssetLookup resolve_asset(std::string_view encoded_path, const std::optional<fs::path>& scope) {
  AssetLookup refused;
  auto decoded = percent_decode(encoded_path);
  if (!decoded || !scope || decoded->empty() || decoded->front() != '/') return refused;
  std::error_code error;
  fs::path folder = fs::canonical(*scope, error);
  if (error) return refused;
  // Resolve what exists of the path: `..` and links are judged where they really lead.
  fs::path requested = fs::weakly_canonical(fs::path(*decoded), error);
  if (error || !inside(requested, folder) || requested == folder) return refused;
  fs::path file = fs::canonical(requested, error);
  if (error || !fs::is_regular_file(file, error)) return {404, {}};
  if (!inside(file, folder)) return refused;
  return {200, file};
}

RangeRequest parse_range(std::string_view header, std::uint64_t size_bytes) {
  RangeRequest whole;
  if (!header.starts_with("bytes=")) return whole;
  std::string_view spec = header.substr(6);
  if (spec.find(',') != std::string_view::npos) return whole;
  std::size_t dash = spec.find('-');
  if (dash == std::string_view::npos) return whole;
  std::string_view first_text = spec.substr(0, dash);
  std::string_view last_text = spec.substr(dash + 1);
  auto first = number(first_text);
  auto last = number(last_text);
  if ((!first && !first_text.empty()) || (!last && !last_text.empty()) || (!first && !last)) return whole;
  RangeRequest out;
  if (!first) {
    // A suffix: the last N bytes.
    if (*last == 0 || size_bytes == 0) return {false, std::nullopt};
    std::uint64_t count = std::min(*last, size_bytes);
    out.range = ByteRange{size_bytes - count, size_bytes - 1};
    return out;
  }
  if (*first >= size_bytes) return {false, std::nullopt};
  std::uint64_t end = last ? std::min(*last, size_bytes - 1) : size_bytes - 1;
  if (end < *first) return {false, std::nullopt};
  out.range = ByteRange{*first, end};
  return out;
}

std::string asset_content_type(const fs::path& file) {
  std::string extension = file.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  struct Type {
    const char* extension;
    const char* type;
  };
  static constexpr Type kTypes[] = {
      {".mp4", "video/mp4"},     {".m4v", "video/mp4"},         {".mov", "video/quicktime"}, {".webm", "video/webm"},
      {".wav", "audio/wav"},     {".json", "application/json"}, {".png", "image/png"},       {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},   {".gif", "image/gif"},         {".webp", "image/webp"},     {".bmp", "image/bmp"},
      {".svg", "image/svg+xml"},
  };
  for (const auto& type : kTypes) {
    if (extension == type.extension) return type.type;
  }
  return "application/octet-stream";
}

}  // namespace pelko
