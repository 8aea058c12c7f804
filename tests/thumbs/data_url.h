#pragma once

// Reading back what the thumbnail commands answer: a PNG data URL.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/png/png.h"

namespace pelko::test {

// Strict RFC 4648 base64: padded, no other characters; nullopt for anything else.
inline std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
  constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < text.size(); i += 4) {
    std::uint32_t group = 0;
    int padding = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      char c = text[i + k];
      if (c == '=' && i + 4 == text.size() && k >= 2) {
        ++padding;
        group <<= 6;
        continue;
      }
      auto at = kAlphabet.find(c);
      if (at == std::string_view::npos || padding > 0) return std::nullopt;
      group = group << 6 | static_cast<std::uint32_t>(at);
    }
    out.push_back(static_cast<std::uint8_t>(group >> 16));
    if (padding < 2) out.push_back(static_cast<std::uint8_t>(group >> 8));
    if (padding < 1) out.push_back(static_cast<std::uint8_t>(group));
  }
  return out;
}

// The picture of a PNG data URL; a test failure when the URL is not one.
inline RgbaImage decode_data_url(const std::string& url) {
  constexpr std::string_view kPrefix = "data:image/png;base64,";
  EXPECT_TRUE(url.starts_with(kPrefix)) << url.substr(0, 40);
  if (!url.starts_with(kPrefix)) return {};
  auto bytes = base64_decode(std::string_view(url).substr(kPrefix.size()));
  EXPECT_TRUE(bytes) << "not padded base64";
  if (!bytes) return {};
  auto image = decode_png(*bytes);
  EXPECT_TRUE(image) << image.error();
  return image ? *image : RgbaImage{};
}

}  // namespace pelko::test
