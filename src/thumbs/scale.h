#pragma once

#include <cstdint>

#include "platform/pixels.h"

namespace pelko {

// The requested width held to 32 ... 1024 pixels.
std::int32_t target_width(std::int32_t max_w);

// The thumbnail's size for a source of `width` × `height`: `max_w` wide (held to 32 ... 1024) at
// the source's aspect ratio, height rounded half away from zero and at least 1; a source that is
// already narrow enough keeps its own size, since thumbnails are never enlarged.
PixelSize scaled_size(std::int32_t width, std::int32_t height, std::int32_t max_w);

// Shrinks `source` into `target` (no larger than the source either way): every target pixel is the
// average of the source area it covers, edge pixels counted by the share that falls inside.
void scale_area_average(const BgrxImage& source, BgrxImage& target);

}  // namespace pelko
