#pragma once

#include <cstddef>
#include <cstdint>

namespace pelko {

// A picture of 8-bit BGRA pixels, rows top to bottom, `stride` bytes apart. The alpha byte is not
// meaningful: screens have none, and the encoder ignores it. The pixels are borrowed.
struct BgraFrame {
  const std::uint8_t* pixels = nullptr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::size_t stride = 0;
};

}  // namespace pelko
