#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "framework/result.h"
#include "platform/pixels.h"

namespace pelko {

class CommandTable;

// Reaches the desktop's pixels, or tells why it cannot; the commands use desktop_pixels.
using OpenPixels = std::function<Result<PixelSource*>()>;

// The window's own content, scaled to `max_w`, as a PNG data URL.
Result<std::string> window_thumbnail(const OpenPixels& open, WindowHandle hwnd, std::int32_t max_w);

// What the screen shows in the rectangle, scaled to `max_w`, as a PNG data URL.
Result<std::string> grab_screen_area(const OpenPixels& open, std::int32_t x, std::int32_t y, std::int32_t width,
                                     std::int32_t height, std::int32_t max_w);

// `window_thumbnail` and `screen_thumbnail`.
void add_thumbnail_commands(CommandTable& table);

}  // namespace pelko
