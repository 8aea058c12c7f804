#pragma once

#include <cstdint>
#include <string>

#include "framework/result.h"
#include "platform/pixels.h"

namespace pelko {

// A drawing surface: `width` × max(`height`, 1) black pixels in the thumbnails' layout.
Result<BgrxImage> create_surface(std::int32_t width, std::int32_t height);

// "data:image/png;base64," and the surface as a fully opaque RGBA PNG (the unused fourth byte of
// each pixel is ignored).
Result<std::string> encode_png_data_url(const BgrxImage& surface);

}  // namespace pelko
