#include "framework/assets.h"

#include <brotli/decode.h>

#include <algorithm>

namespace pelko {

std::optional<std::span<const unsigned char>> AssetTable::lookup(std::string_view path) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), path,
                             [](const AssetEntry& entry, std::string_view key) { return entry.key < key; });
  if (it == entries_.end() || it->key != path) return std::nullopt;
  return std::span<const unsigned char>(it->data, it->size_bytes);
}

Result<std::string> decompress_asset(std::span<const unsigned char> stored) {
  BrotliDecoderState* decoder = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (decoder == nullptr) return fail("brotli decoder could not be created");
  std::string out;
  std::size_t available_in = stored.size();
  const uint8_t* next_in = stored.data();
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    std::size_t offset = out.size();
    out.resize(offset + std::max<std::size_t>(stored.size() * 4, 4096));
    std::size_t available_out = out.size() - offset;
    auto* next_out = reinterpret_cast<uint8_t*>(out.data() + offset);
    result = BrotliDecoderDecompressStream(decoder, &available_in, &next_in, &available_out, &next_out, nullptr);
    out.resize(out.size() - available_out);
  }
  BrotliDecoderDestroyInstance(decoder);
  if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0) return fail("corrupt embedded asset");
  return out;
}

std::string_view content_type_for(std::string_view path) {
  struct Type {
    std::string_view extension;
    std::string_view content_type;
  };
  static constexpr Type kTypes[] = {
      {".html", "text/html"},    {".css", "text/css"},   {".js", "text/javascript"},
      {".woff2", "font/woff2"},  {".woff", "font/woff"}, {".json", "application/json"},
      {".svg", "image/svg+xml"}, {".png", "image/png"},  {".ico", "image/x-icon"},
  };
  for (const auto& type : kTypes) {
    if (path.ends_with(type.extension)) return type.content_type;
  }
  return "application/octet-stream";
}

}  // namespace pelko
