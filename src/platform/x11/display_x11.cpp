// Monitors from XRandR, windows and their properties from the window manager (EWMH / ICCCM).
#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/display.h"

// Xlib defines macros (Status, Bool, None) that clash with ordinary names: it comes last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include "platform/x11/x_connection.h"
#include "platform/x11/xid.h"

namespace pelko {

namespace {

enum AtomIndex : std::size_t {
  kClientListStacking,
  kWorkArea,
  kCurrentDesktop,
  kWmName,
  kUtf8String,
  kCompoundText,
  kWmState,
  kNetWmState,
  kSkipTaskbar,
  kWindowType,
  kTypeUtility,
  kTypeToolbar,
  kTypeDock,
  kTypeMenu,
  kTypeSplash,
  kTypeTooltip,
  kEdid,
  kAtomCount
};

constexpr std::array<const char*, kAtomCount> kAtomNames = {"_NET_CLIENT_LIST_STACKING",
                                                            "_NET_WORKAREA",
                                                            "_NET_CURRENT_DESKTOP",
                                                            "_NET_WM_NAME",
                                                            "UTF8_STRING",
                                                            "COMPOUND_TEXT",
                                                            "WM_STATE",
                                                            "_NET_WM_STATE",
                                                            "_NET_WM_STATE_SKIP_TASKBAR",
                                                            "_NET_WM_WINDOW_TYPE",
                                                            "_NET_WM_WINDOW_TYPE_UTILITY",
                                                            "_NET_WM_WINDOW_TYPE_TOOLBAR",
                                                            "_NET_WM_WINDOW_TYPE_DOCK",
                                                            "_NET_WM_WINDOW_TYPE_MENU",
                                                            "_NET_WM_WINDOW_TYPE_SPLASH",
                                                            "_NET_WM_WINDOW_TYPE_TOOLTIP",
                                                            "EDID"};

std::string latin1_to_utf8(const unsigned char* text, std::size_t length) {
  std::string out;
  for (std::size_t i = 0; i < length; ++i) {
    unsigned char c = text[i];
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

ScreenRect intersect(const ScreenRect& a, const ScreenRect& b) {
  std::int64_t left = std::max<std::int64_t>(a.x, b.x);
  std::int64_t top = std::max<std::int64_t>(a.y, b.y);
  std::int64_t right = std::min<std::int64_t>(std::int64_t{a.x} + a.width, std::int64_t{b.x} + b.width);
  std::int64_t bottom = std::min<std::int64_t>(std::int64_t{a.y} + a.height, std::int64_t{b.y} + b.height);
  if (right <= left || bottom <= top) return {};
  return {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), static_cast<std::int32_t>(right - left),
          static_cast<std::int32_t>(bottom - top)};
}

struct ResourcesDeleter {
  void operator()(XRRScreenResources* p) const { XRRFreeScreenResources(p); }
};
struct OutputDeleter {
  void operator()(XRROutputInfo* p) const { XRRFreeOutputInfo(p); }
};
struct CrtcDeleter {
  void operator()(XRRCrtcInfo* p) const { XRRFreeCrtcInfo(p); }
};
using Resources = std::unique_ptr<XRRScreenResources, ResourcesDeleter>;
using OutputInfo = std::unique_ptr<XRROutputInfo, OutputDeleter>;
using CrtcInfo = std::unique_ptr<XRRCrtcInfo, CrtcDeleter>;

class X11WindowSystem final : public WindowSystem {
 public:
  explicit X11WindowSystem(::Display* display)
      : connection_(display), display_(display), root_(DefaultRootWindow(display)) {
    XInternAtoms(display_, const_cast<char**>(kAtomNames.data()), kAtomCount, False, atoms_.data());
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    randr_ = XRRQueryExtension(display_, &event_base, &error_base) && XRRQueryVersion(display_, &major, &minor) &&
             (major > 1 || (major == 1 && minor >= 3));
  }

  Result<std::vector<MonitorHandle>> monitors() override {
    if (!randr_) return fail("the X server does not offer RandR 1.3");
    Resources resources = screen_resources();
    if (!resources) return fail(last_error_text("RRGetScreenResourcesCurrent failed"));
    // Outputs in the server's order that show part of the screen, whatever their connection
    // state says; mirrored outputs share a CRTC and are one monitor.
    std::vector<MonitorHandle> result;
    std::set<RRCrtc> seen;
    for (int i = 0; i < resources->noutput; ++i) {
      OutputInfo output(XRRGetOutputInfo(display_, resources.get(), resources->outputs[i]));
      if (!output || output->crtc == 0) continue;
      CrtcInfo crtc(XRRGetCrtcInfo(display_, resources.get(), output->crtc));
      if (!crtc || crtc->mode == 0 || !seen.insert(output->crtc).second) continue;
      result.push_back(resources->outputs[i]);
    }
    return result;
  }

  std::optional<MonitorGeometry> monitor_geometry(MonitorHandle monitor) override {
    if (!randr_) return std::nullopt;
    Resources resources = screen_resources();
    if (!resources) return std::nullopt;
    CrtcInfo crtc = crtc_of(resources.get(), static_cast<RROutput>(monitor));
    if (!crtc) return std::nullopt;
    MonitorGeometry geometry;
    geometry.monitor = {crtc->x, crtc->y, static_cast<std::int32_t>(crtc->width),
                        static_cast<std::int32_t>(crtc->height)};
    geometry.work = geometry.monitor;
    if (auto area = current_work_area()) {
      ScreenRect clipped = intersect(*area, geometry.monitor);
      if (clipped.width > 0) geometry.work = clipped;
    }
    // Without a primary output set, the monitor at the origin is the primary one.
    RROutput primary = XRRGetOutputPrimary(display_, root_);
    geometry.primary = primary != 0 ? primary == monitor : (crtc->x == 0 && crtc->y == 0);
    return geometry;
  }

  std::optional<std::string> monitor_device(MonitorHandle monitor) override {
    if (!randr_) return std::nullopt;
    Resources resources = screen_resources();
    if (!resources) return std::nullopt;
    OutputInfo output(XRRGetOutputInfo(display_, resources.get(), static_cast<RROutput>(monitor)));
    if (!output || output->crtc == 0) return std::nullopt;
    return std::string(output->name, output->nameLen);
  }

  std::optional<DisplayMode> current_mode(const std::string& device) override {
    if (!randr_) return std::nullopt;
    Resources resources = screen_resources();
    if (!resources) return std::nullopt;
    auto output = output_named(resources.get(), device);
    if (!output) return std::nullopt;
    CrtcInfo crtc = crtc_of(resources.get(), *output);
    if (!crtc) return std::nullopt;
    for (int i = 0; i < resources->nmode; ++i) {
      const XRRModeInfo& mode = resources->modes[i];
      if (mode.id != crtc->mode) continue;
      // A quarter-turned monitor shows its mode on its side.
      bool sideways = (crtc->rotation & (RR_Rotate_90 | RR_Rotate_270)) != 0;
      return sideways ? DisplayMode{mode.height, mode.width} : DisplayMode{mode.width, mode.height};
    }
    return std::nullopt;
  }

  std::optional<std::vector<std::uint8_t>> monitor_edid(const std::string& device) override {
    if (!randr_) return std::nullopt;
    Resources resources = screen_resources();
    if (!resources) return std::nullopt;
    auto output = output_named(resources.get(), device);
    if (!output) return std::nullopt;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XRRGetOutputProperty(display_, *output, atoms_[kEdid], 0, 1024, False, False, AnyPropertyType, &type, &format,
                             &count, &after, &data) != Success) {
      return std::nullopt;
    }
    std::optional<std::vector<std::uint8_t>> edid;
    if (data != nullptr && format == 8 && type == XA_INTEGER && count > 0) edid.emplace(data, data + count);
    if (data != nullptr) XFree(data);
    return edid;
  }

  Result<std::vector<WindowHandle>> windows() override {
    connection_.clear_error();
    std::vector<WindowHandle> result;
    if (auto stacking = read_property<32>(display_, root_, atoms_[kClientListStacking], XA_WINDOW)) {
      // Bottom to top in the property; topmost first here.
      for (auto it = stacking->rbegin(); it != stacking->rend(); ++it) result.push_back(static_cast<WindowHandle>(*it));
      return result;
    }
    // No window manager keeps a list: the root's children, also bottom to top.
    auto tree = query_tree(display_, root_);
    if (!tree) return fail(last_error_text("XQueryTree failed"));
    for (auto it = tree->children.rbegin(); it != tree->children.rend(); ++it) {
      result.push_back(static_cast<WindowHandle>(*it));
    }
    return result;
  }

  std::optional<WindowStyle> window_style(WindowHandle handle) override {
    if (!valid_xid(handle)) return std::nullopt;
    Window window = static_cast<Window>(handle);
    connection_.clear_error();
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, window, &attributes) || connection_.error()) return std::nullopt;
    auto tree = query_tree(display_, window);
    if (!tree) return std::nullopt;

    WindowStyle style;
    style.visible = attributes.map_state == IsViewable;
    // Under a reparenting window manager a client sits in a frame: the manager lists it and marks
    // it with WM_STATE, though not both at the same moment.
    style.child = tree->parent != root_ && !read_property<32>(display_, window, atoms_[kWmState], atoms_[kWmState]) &&
                  !is_managed(window);
    style.tool = attributes.override_redirect || is_tool_window(window);
    if (connection_.error()) return std::nullopt;
    return style;
  }

  std::optional<std::string> window_title(WindowHandle handle) override {
    if (!valid_xid(handle)) return std::nullopt;
    Window window = static_cast<Window>(handle);
    if (auto name = read_property<8>(display_, window, atoms_[kWmName], atoms_[kUtf8String])) return name;
    XTextProperty property{};
    if (!XGetTextProperty(display_, window, &property, XA_WM_NAME) || property.value == nullptr) return std::nullopt;
    std::optional<std::string> title;
    if (property.format == 8 && property.encoding == XA_STRING) {
      title = latin1_to_utf8(property.value, property.nitems);
    } else if (property.format == 8 && property.encoding == atoms_[kUtf8String]) {
      title.emplace(reinterpret_cast<const char*>(property.value), property.nitems);
    } else if (property.encoding == atoms_[kCompoundText]) {
      char** list = nullptr;
      int count = 0;
      if (Xutf8TextPropertyToTextList(display_, &property, &list, &count) >= Success && list != nullptr) {
        if (count > 0 && list[0] != nullptr) title = list[0];
        XFreeStringList(list);
      }
    }
    XFree(property.value);
    return title;
  }

  Result<ScreenRect> window_rect(WindowHandle handle) override {
    if (!valid_xid(handle)) return fail("BadWindow (invalid Window parameter)");
    Window window = static_cast<Window>(handle);
    connection_.clear_error();
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, window, &attributes))
      return fail(last_error_text("XGetWindowAttributes failed"));
    int x = 0;
    int y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display_, window, root_, 0, 0, &x, &y, &child)) {
      return fail(last_error_text("XTranslateCoordinates failed"));
    }
    return ScreenRect{x, y, attributes.width, attributes.height};
  }

 private:
  Resources screen_resources() { return Resources(XRRGetScreenResourcesCurrent(display_, root_)); }

  CrtcInfo crtc_of(XRRScreenResources* resources, RROutput output_id) {
    OutputInfo output(XRRGetOutputInfo(display_, resources, output_id));
    if (!output || output->crtc == 0) return nullptr;
    CrtcInfo crtc(XRRGetCrtcInfo(display_, resources, output->crtc));
    if (!crtc || crtc->mode == 0) return nullptr;
    return crtc;
  }

  std::optional<RROutput> output_named(XRRScreenResources* resources, const std::string& name) {
    for (int i = 0; i < resources->noutput; ++i) {
      OutputInfo output(XRRGetOutputInfo(display_, resources, resources->outputs[i]));
      if (output && std::string(output->name, output->nameLen) == name) return resources->outputs[i];
    }
    return std::nullopt;
  }

  // The work area of the current desktop; the window manager gives one rectangle for all monitors.
  std::optional<ScreenRect> current_work_area() {
    auto areas = read_property<32>(display_, root_, atoms_[kWorkArea], XA_CARDINAL);
    if (!areas || areas->size() < 4) return std::nullopt;
    std::size_t desktop = 0;
    if (auto current = read_property<32>(display_, root_, atoms_[kCurrentDesktop], XA_CARDINAL);
        current && !current->empty()) {
      desktop = static_cast<std::size_t>((*current)[0]);
    }
    if (desktop >= areas->size() / 4) desktop = 0;
    const auto* a = areas->data() + desktop * 4;
    return ScreenRect{static_cast<std::int32_t>(a[0]), static_cast<std::int32_t>(a[1]), static_cast<std::int32_t>(a[2]),
                      static_cast<std::int32_t>(a[3])};
  }

  bool is_managed(Window window) {
    auto clients = read_property<32>(display_, root_, atoms_[kClientListStacking], XA_WINDOW);
    return clients && std::ranges::find(*clients, window) != clients->end();
  }

  bool is_tool_window(Window window) {
    if (auto states = read_property<32>(display_, window, atoms_[kNetWmState], XA_ATOM)) {
      if (std::ranges::find(*states, atoms_[kSkipTaskbar]) != states->end()) return true;
    }
    auto types = read_property<32>(display_, window, atoms_[kWindowType], XA_ATOM);
    if (!types) return false;
    constexpr std::array kToolTypes = {kTypeUtility, kTypeToolbar, kTypeDock, kTypeMenu, kTypeSplash, kTypeTooltip};
    return std::ranges::any_of(kToolTypes,
                               [&](AtomIndex type) { return std::ranges::find(*types, atoms_[type]) != types->end(); });
  }

  // The X server's words for the last failed request, e.g. "BadWindow (invalid Window parameter)".
  std::string last_error_text(const char* otherwise) {
    if (!connection_.error()) return otherwise;
    char text[256] = {};
    XGetErrorText(display_, connection_.error()->error_code, text, sizeof text);
    return text;
  }

  XConnection connection_;
  // The connection's display, owned by it.
  ::Display* display_;
  Window root_;
  std::array<Atom, kAtomCount> atoms_{};
  bool randr_ = false;
};

}  // namespace

Result<std::unique_ptr<WindowSystem>> open_window_system() {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') return fail("no X display (DISPLAY is not set)");
  ::Display* display = XOpenDisplay(name);
  if (display == nullptr) return fail(std::string("cannot open display \"") + name + "\"");
  return std::make_unique<X11WindowSystem>(display);
}

}  // namespace pelko
