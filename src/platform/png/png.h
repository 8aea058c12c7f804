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

}  // namespace pelko
