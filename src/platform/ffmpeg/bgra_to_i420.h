#pragma once

#include <cstddef>
#include <cstdint>

namespace pelko {

// BGRA pixels (alpha ignored) to limited-range BT.709 YUV 4:2:0, each chroma sample the mean of
// its 2 × 2 pixels. Width and height are even; the planes hold width × height and half that
// each way for U and V, at their own strides.
void bgra_to_i420(const std::uint8_t* bgra, std::size_t stride, std::uint32_t width, std::uint32_t height,
                  std::uint8_t* const planes[3], const int strides[3]);

}  // namespace pelko
