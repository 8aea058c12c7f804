#include "thumbs/surface.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <string_view>

#include "framework/base64.h"
#include "platform/png/png.h"

namespace pelko {

namespace {

// Far above any thumbnail: a larger surface means a rectangle no screen has.
constexpr std::int64_t kMaxSurfaceBytes = std::int64_t{1} << 30;

}  // namespace

Result<BgrxImage> create_surface(std::int32_t width, std::int32_t height) {
  height = std::max(height, 1);
  if (width <= 0 || std::int64_t{width} * height * 4 > kMaxSurfaceBytes) {
    return fail("CreateDIBSection: " + os_error_text(ENOMEM));
  }
  BgrxImage surface{width, height, {}};
  try {
    surface.bytes.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
  } catch (const std::bad_alloc&) {
    return fail("CreateDIBSection: " + os_error_text(ENOMEM));
  }
  return surface;
}

Result<std::string> encode_png_data_url(const BgrxImage& surface) {
  RgbaImage rgba{surface.width, surface.height, std::vector<std::uint8_t>(surface.bytes.size())};
  for (std::size_t i = 0; i + 3 < surface.bytes.size(); i += 4) {
    rgba.pixels[i] = surface.bytes[i + 2];
    rgba.pixels[i + 1] = surface.bytes[i + 1];
    rgba.pixels[i + 2] = surface.bytes[i];
    rgba.pixels[i + 3] = 255;
  }
  auto png = encode_png(rgba);
  if (!png) return fail(png.error());
  std::string_view bytes(reinterpret_cast<const char*>(png->data()), png->size());
  return "data:image/png;base64," + base64_encode(bytes);
}

}  // namespace pelko
