// Window and screen pixels from the X server over XCB: a window's content from the off-screen
// pixmap Composite keeps for its top-level window, the screen's from the root window. XCB hands
// each request's error to its caller, so nothing here touches Xlib's process-wide error handler.
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/pixels.h"
#include "platform/x11/xid.h"

#include <xcb/composite.h>
#include <xcb/xcb.h>

namespace pelko {

namespace {

// Larger than any screen, small enough that a mistyped rectangle cannot exhaust memory.
constexpr std::int64_t kMaxImageBytes = std::int64_t{1} << 30;
// Pixels are fetched in bands of about this size, so the server's reply stays small.
constexpr std::int64_t kBandBytes = std::int64_t{4} << 20;

template <class T>
struct FreeDeleter {
  void operator()(T* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter<T>>;

// The words Xlib uses for the core protocol's errors.
std::string error_text(const xcb_generic_error_t* error) {
  static constexpr const char* kCoreErrors[] = {
      nullptr,
      "BadRequest (invalid request code or no such operation)",
      "BadValue (integer parameter out of range for operation)",
      "BadWindow (invalid Window parameter)",
      "BadPixmap (invalid Pixmap parameter)",
      "BadAtom (invalid Atom parameter)",
      "BadCursor (invalid Cursor parameter)",
      "BadFont (invalid Font parameter)",
      "BadMatch (invalid parameter attributes)",
      "BadDrawable (invalid Pixmap or Window parameter)",
      "BadAccess (attempt to access private resource denied)",
      "BadAlloc (insufficient resources for operation)",
      "BadColor (invalid Colormap parameter)",
      "BadGC (invalid GC parameter)",
      "BadIDChoice (invalid resource ID chosen for this connection)",
      "BadName (named color or font does not exist)",
      "BadLength (poly request too large or internal Xlib length error)",
      "BadImplementation (server does not implement operation)",
  };
  if (error == nullptr) return "the connection to the X server was lost";
  if (error->error_code > 0 && error->error_code < std::size(kCoreErrors)) return kCoreErrors[error->error_code];
  return "X error " + std::to_string(error->error_code);
}

// How the server lays out the pixels of one drawable.
struct PixelFormat {
  int bits_per_pixel = 0;
  int scanline_pad = 0;
  bool msb_first = false;
  std::uint32_t red_mask = 0;
  std::uint32_t green_mask = 0;
  std::uint32_t blue_mask = 0;
};

std::uint8_t channel(std::uint32_t pixel, std::uint32_t mask) {
  if (mask == 0) return 0;
  int shift = std::countr_zero(mask);
  int bits = std::popcount(mask);
  std::uint32_t value = (pixel & mask) >> shift;
  if (bits >= 8) return static_cast<std::uint8_t>(value >> (bits - 8));
  return static_cast<std::uint8_t>(value * 255 / ((1u << bits) - 1));
}

// Copies `rows` rows of `width` server pixels into the image at (x, y).
void convert_rows(const PixelFormat& format, const std::uint8_t* data, int width, int rows, BgrxImage& image, int x,
                  int y) {
  std::size_t stride = (static_cast<std::size_t>(width) * format.bits_per_pixel + format.scanline_pad - 1) /
                       format.scanline_pad * format.scanline_pad / 8;
  bool plain =
      !format.msb_first && format.red_mask == 0xFF0000 && format.green_mask == 0xFF00 && format.blue_mask == 0xFF;
  for (int row = 0; row < rows; ++row) {
    const std::uint8_t* in = data + stride * row;
    std::uint8_t* out = image.bytes.data() + (static_cast<std::size_t>(y + row) * image.width + x) * 4;
    if (plain) {
      std::memcpy(out, in, static_cast<std::size_t>(width) * 4);
      continue;
    }
    for (int i = 0; i < width; ++i, in += 4, out += 4) {
      std::uint32_t pixel = format.msb_first ? std::uint32_t{in[0]} << 24 | in[1] << 16 | in[2] << 8 | in[3]
                                             : std::uint32_t{in[3]} << 24 | in[2] << 16 | in[1] << 8 | in[0];
      out[0] = channel(pixel, format.blue_mask);
      out[1] = channel(pixel, format.green_mask);
      out[2] = channel(pixel, format.red_mask);
      out[3] = 0;
    }
  }
}

Result<BgrxImage> black_image(std::int32_t width, std::int32_t height) {
  if (width <= 0 || height <= 0 || std::int64_t{width} * height * 4 > kMaxImageBytes) {
    return fail("an image of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is too large");
  }
  BgrxImage image{width, height, {}};
  image.bytes.assign(static_cast<std::size_t>(width) * height * 4, 0);
  return image;
}

struct Span {
  std::int64_t start = 0;
  std::int64_t length = 0;
};

// The part of [start, start + length) that lies within [0, limit).
Span clip(std::int64_t start, std::int64_t length, std::int64_t limit) {
  std::int64_t from = std::max<std::int64_t>(start, 0);
  std::int64_t to = std::min<std::int64_t>(start + length, limit);
  return {from, std::max<std::int64_t>(to - from, 0)};
}

class X11PixelSource final : public PixelSource {
 public:
  X11PixelSource(xcb_connection_t* connection, int screen_number) : c_(connection) {
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(c_));
    for (int i = 0; i < screen_number && screens.rem > 1; ++i) xcb_screen_next(&screens);
    screen_ = screens.data;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c_, &xcb_composite_id);
    if (extension != nullptr && extension->present) {
      Reply<xcb_composite_query_version_reply_t> version(
          xcb_composite_query_version_reply(c_, xcb_composite_query_version(c_, 0, 4), nullptr));
      composite_ = version && (version->major_version > 0 || version->minor_version >= 2);
    }
    // Automatic redirection: the server still shows every window as before, and keeps each
    // top-level window's whole content in a pixmap of its own while this connection lives.
    if (composite_) {
      std::free(xcb_request_check(
          c_, xcb_composite_redirect_subwindows_checked(c_, screen_->root, XCB_COMPOSITE_REDIRECT_AUTOMATIC)));
    }
  }

  ~X11PixelSource() override { xcb_disconnect(c_); }
  X11PixelSource(const X11PixelSource&) = delete;
  X11PixelSource& operator=(const X11PixelSource&) = delete;

  bool broken() const { return xcb_connection_has_error(c_) != 0; }

  Result<PixelSize> window_size(WindowHandle handle) override {
    if (!valid_xid(handle)) return fail(bad_window());
    auto window = static_cast<xcb_window_t>(handle);
    xcb_generic_error_t* error = nullptr;
    // Attributes first: they fail for anything that is not a window.
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), &error));
    if (!attributes) return fail(take_error_text(error));
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), &error));
    if (!geometry) return fail(take_error_text(error));
    return PixelSize{geometry->width, geometry->height};
  }

  Result<BgrxImage> window_pixels(WindowHandle handle, std::int32_t width, std::int32_t height) override {
    if (!valid_xid(handle)) return fail(bad_window());
    if (!composite_) return fail("the X server does not offer Composite 0.2");
    auto window = static_cast<xcb_window_t>(handle);
    auto top = top_level(window);
    if (!top) return fail(top.error());

    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, *top), &error));
    if (!attributes) return fail(take_error_text(error));
    if (attributes->map_state != XCB_MAP_STATE_VIEWABLE) return fail("the window is not shown");
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, *top), &error));
    if (!geometry) return fail(take_error_text(error));
    Reply<xcb_translate_coordinates_reply_t> offset(
        xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, window, *top, 0, 0), &error));
    if (!offset) return fail(take_error_text(error));
    auto format = format_of(geometry->depth, attributes->visual);
    if (!format) return fail(format.error());

    auto image = black_image(width, height);
    if (!image) return fail(image.error());
    // The pixmap holds the top-level window with its border; the window lies inside it.
    std::int64_t border = geometry->border_width;
    std::int64_t left = offset->dst_x + border;
    std::int64_t top_edge = offset->dst_y + border;
    Span columns = clip(left, width, geometry->width + 2 * border);
    Span rows = clip(top_edge, height, geometry->height + 2 * border);
    if (columns.length == 0 || rows.length == 0) return image;

    xcb_pixmap_t pixmap = xcb_generate_id(c_);
    if (auto named = check(xcb_composite_name_window_pixmap_checked(c_, *top, pixmap)); !named)
      return fail(named.error());
    // Freed on every way out, so that no pixmap outlives its request.
    struct PixmapOwner {
      xcb_connection_t* c;
      xcb_pixmap_t pixmap;
      ~PixmapOwner() { std::free(xcb_request_check(c, xcb_free_pixmap_checked(c, pixmap))); }
    } owner{c_, pixmap};
    if (auto copied = copy(pixmap, *format, columns, rows, *image, columns.start - left, rows.start - top_edge);
        !copied) {
      return fail(copied.error());
    }
    return image;
  }

  Result<BgrxImage> screen_pixels(const ScreenRect& area) override {
    auto image = black_image(area.width, area.height);
    if (!image) return fail(image.error());
    xcb_generic_error_t* error = nullptr;
    // Asked every time: the screen's size follows its monitors.
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, screen_->root), &error));
    if (!geometry) return fail(take_error_text(error));
    auto format = format_of(screen_->root_depth, screen_->root_visual);
    if (!format) return fail(format.error());
    Span columns = clip(area.x, area.width, geometry->width);
    Span rows = clip(area.y, area.height, geometry->height);
    if (columns.length == 0 || rows.length == 0) return image;
    if (auto copied = copy(screen_->root, *format, columns, rows, *image, columns.start - area.x, rows.start - area.y);
        !copied) {
      return fail(copied.error());
    }
    return image;
  }

 private:
  static std::string bad_window() { return "BadWindow (invalid Window parameter)"; }

  static std::string take_error_text(xcb_generic_error_t* error) {
    std::string text = error_text(error);
    std::free(error);
    return text;
  }

  Status check(xcb_void_cookie_t cookie) {
    xcb_generic_error_t* error = xcb_request_check(c_, cookie);
    if (error != nullptr) return fail(take_error_text(error));
    if (broken()) return fail(error_text(nullptr));
    return {};
  }

  // The window's ancestor that is a child of the root: under a window manager, its frame.
  Result<xcb_window_t> top_level(xcb_window_t window) {
    for (;;) {
      xcb_generic_error_t* error = nullptr;
      Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c_, xcb_query_tree(c_, window), &error));
      if (!tree) return fail(take_error_text(error));
      if (tree->parent == tree->root || tree->parent == XCB_NONE) return window;
      window = tree->parent;
    }
  }

  Result<PixelFormat> format_of(std::uint8_t depth, xcb_visualid_t visual) {
    PixelFormat format;
    const xcb_setup_t* setup = xcb_get_setup(c_);
    format.msb_first = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem > 0; xcb_format_next(&it)) {
      if (it.data->depth != depth) continue;
      format.bits_per_pixel = it.data->bits_per_pixel;
      format.scanline_pad = it.data->scanline_pad;
    }
    if (format.bits_per_pixel != 32 || format.scanline_pad < 8) {
      return fail("pixels of depth " + std::to_string(depth) + " are not supported");
    }
    for (auto depths = xcb_screen_allowed_depths_iterator(screen_); depths.rem > 0; xcb_depth_next(&depths)) {
      for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0; xcb_visualtype_next(&visuals)) {
        if (visuals.data->visual_id != visual) continue;
        format.red_mask = visuals.data->red_mask;
        format.green_mask = visuals.data->green_mask;
        format.blue_mask = visuals.data->blue_mask;
        return format;
      }
    }
    // A pixmap of a window without a visual of the screen's: the screen's own layout.
    if (depth == screen_->root_depth && visual != screen_->root_visual) return format_of(depth, screen_->root_visual);
    return fail("the window's visual is unknown");
  }

  // Copies the drawable's `columns` × `rows` into the image, starting at (x, y) there.
  Status copy(xcb_drawable_t drawable, const PixelFormat& format, Span columns, Span rows, BgrxImage& image,
              std::int64_t x, std::int64_t y) {
    std::int64_t band = std::max<std::int64_t>(1, kBandBytes / (columns.length * 4));
    for (std::int64_t done = 0; done < rows.length; done += band) {
      std::int64_t count = std::min(band, rows.length - done);
      xcb_generic_error_t* error = nullptr;
      Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
          c_,
          xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, static_cast<std::int16_t>(columns.start),
                        static_cast<std::int16_t>(rows.start + done), static_cast<std::uint16_t>(columns.length),
                        static_cast<std::uint16_t>(count), ~0u),
          &error));
      if (!reply) return fail(take_error_text(error));
      std::size_t stride =
          (static_cast<std::size_t>(columns.length) * format.bits_per_pixel + format.scanline_pad - 1) /
          format.scanline_pad * format.scanline_pad / 8;
      if (static_cast<std::size_t>(xcb_get_image_data_length(reply.get())) < stride * count) {
        return fail("the X server sent a short image");
      }
      convert_rows(format, xcb_get_image_data(reply.get()), static_cast<int>(columns.length), static_cast<int>(count),
                   image, static_cast<int>(x), static_cast<int>(y + done));
    }
    return {};
  }

  xcb_connection_t* c_;
  xcb_screen_t* screen_ = nullptr;
  bool composite_ = false;
};

}  // namespace

Result<PixelSource*> desktop_pixels() {
  static std::mutex mutex;
  static std::unique_ptr<X11PixelSource> source;
  std::lock_guard lock(mutex);
  if (source && !source->broken()) return source.get();
  source.reset();
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') return fail("no X display (DISPLAY is not set)");
  int screen_number = 0;
  xcb_connection_t* connection = xcb_connect(name, &screen_number);
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return fail(std::string("cannot open display \"") + name + "\"");
  }
  source = std::make_unique<X11PixelSource>(connection, screen_number);
  return source.get();
}

}  // namespace pelko
