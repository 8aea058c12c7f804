#include "thumbs/thumbnails.h"

#include "framework/command_table.h"
#include "framework/ipc/invocation.h"
#include "thumbs/scale.h"
#include "thumbs/surface.h"

namespace pelko {

namespace {

// The platform's copy covers the whole surface asked for, or it is not used.
bool covers(const BgrxImage& image, std::int32_t width, std::int32_t height) {
  return image.width == width && image.height == height &&
         image.bytes.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

}  // namespace

Result<std::string> window_thumbnail(const OpenPixels& open, WindowHandle hwnd, std::int32_t max_w) {
  auto pixels = open();
  if (!pixels) return fail(pixels.error());
  auto size = (*pixels)->window_size(hwnd);
  if (!size) return fail(size.error());
  if (size->width <= 1 || size->height <= 1) return fail("window has no size");
  auto source = (*pixels)->window_pixels(hwnd, size->width, size->height);
  if (!source || !covers(*source, size->width, size->height)) return fail("PrintWindow failed");
  PixelSize scaled = scaled_size(size->width, size->height, max_w);
  auto target = create_surface(scaled.width, scaled.height);
  if (!target) return fail(target.error());
  scale_area_average(*source, *target);
  return encode_png_data_url(*target);
}

Result<std::string> grab_screen_area(const OpenPixels& open, std::int32_t x, std::int32_t y, std::int32_t width,
                                     std::int32_t height, std::int32_t max_w) {
  if (width < 2 || height < 2) return fail("monitor has no size");
  PixelSize size = scaled_size(width, height, max_w);
  auto target = create_surface(size.width, size.height);
  if (!target) return fail(target.error());
  auto pixels = open();
  if (!pixels) return fail("GetDC failed");
  auto source = (*pixels)->screen_pixels({x, y, width, height});
  if (!source || !covers(*source, width, height)) return fail("StretchBlt failed");
  scale_area_average(*source, *target);
  return encode_png_data_url(*target);
}

void add_thumbnail_commands(CommandTable& table) {
  table.add("window_thumbnail", [](App&, const Invocation& call) -> Result<json> {
    auto hwnd = arg<std::int64_t>(call, "hwnd");
    if (!hwnd) return fail(hwnd.error());
    auto max_w = arg<std::int32_t>(call, "maxW");
    if (!max_w) return fail(max_w.error());
    auto url = window_thumbnail(desktop_pixels, *hwnd, *max_w);
    if (!url) return fail(url.error());
    return json(std::move(*url));
  });
  table.add("screen_thumbnail", [](App&, const Invocation& call) -> Result<json> {
    auto x = arg<std::int32_t>(call, "x");
    if (!x) return fail(x.error());
    auto y = arg<std::int32_t>(call, "y");
    if (!y) return fail(y.error());
    auto width = arg<std::int32_t>(call, "width");
    if (!width) return fail(width.error());
    auto height = arg<std::int32_t>(call, "height");
    if (!height) return fail(height.error());
    auto max_w = arg<std::int32_t>(call, "maxW");
    if (!max_w) return fail(max_w.error());
    auto url = grab_screen_area(desktop_pixels, *x, *y, *width, *height, *max_w);
    if (!url) return fail(url.error());
    return json(std::move(*url));
  });
}

}  // namespace pelko
