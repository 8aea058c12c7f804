#pragma once

#include <span>

#include "framework/assets.h"

namespace pelko::embedded {

// The built page: "/index.html", "/assets/...".
extern const AssetTable page_assets;
// The program icon (128 x 128 RGBA PNG) and the default window icon (32 x 32 raw RGBA).
extern const std::span<const unsigned char> program_icon_png;
extern const std::span<const unsigned char> default_icon_rgba;

}  // namespace pelko::embedded
