#pragma once

#include <cstdint>
#include <vector>

#include "framework/result.h"
#include "platform/display.h"

namespace pelko {

// Pixels in rows, top row first, 4 bytes a pixel in the order blue, green, red, unused.
struct BgrxImage {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> bytes;  // width * height * 4, no gap between rows
};

struct PixelSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool operator==(const PixelSize&) const = default;
};

// What windows and the screen show. One thread at a time; failures carry the system's words.
class PixelSource {
 public:
  virtual ~PixelSource() = default;

  // The window's own size, without decorations.
  virtual Result<PixelSize> window_size(WindowHandle window) = 0;
  // The window's own content, `width` × `height` from its top-left corner, also where other
  // windows cover it or it lies beyond the screen's edge; what lies beyond the window is black.
  virtual Result<BgrxImage> window_pixels(WindowHandle window, std::int32_t width, std::int32_t height) = 0;
  // What the screen shows in `area` (virtual-screen pixels); what lies beyond the screen is black.
  virtual Result<BgrxImage> screen_pixels(const ScreenRect& area) = 0;
};

// The desktop's pixels ($DISPLAY on X11) through one connection kept for the process's life:
// while it is open, the window system keeps each top-level window's content off screen, which
// is what lets a covered window be shown whole. A broken connection is replaced on the next call.
Result<PixelSource*> desktop_pixels();

}  // namespace pelko
