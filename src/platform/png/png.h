#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "framework/result.h"

namespace pelko {

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4, row after row, top first
};

// Decodes any PNG into 8-bit RGBA.
Result<RgbaImage> decode_png(std::span<const unsigned char> bytes);

// Encodes 8-bit RGBA, not interlaced, for speed over size: zlib's fastest level and the Sub
// filter on every row (no per-row search). Failures carry the encoder's words.
Result<std::vector<std::uint8_t>> encode_png(const RgbaImage& image);

}  // namespace pelko
