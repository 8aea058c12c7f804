#include "framework/shell_qt/compositor_watch.h"

#include <string>

// Xlib defines macros (Status, Bool, None) that clash with ordinary names: it comes last.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace pelko {

namespace {

class X11CompositorWatch final : public CompositorWatch {
 public:
  X11CompositorWatch(::Display* display, Atom selection) : display_(display), selection_(selection) {
    XFixesSelectSelectionInput(display_, DefaultRootWindow(display_), selection_,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
    update();
  }
  ~X11CompositorWatch() override { XCloseDisplay(display_); }

  bool active() const override { return active_; }
  int fd() const override { return ConnectionNumber(display_); }

  bool update() override {
    bool was = active_;
    // Asking the owner reads the socket too: events that came with the answer wait in Xlib's
    // queue, where no readable socket would report them, so they are drained until none is left.
    do {
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
      }
      active_ = XGetSelectionOwner(display_, selection_) != 0;
    } while (XPending(display_) > 0);
    return active_ != was;
  }

 private:
  ::Display* display_;
  Atom selection_;
  bool active_ = false;
};

}  // namespace

std::unique_ptr<CompositorWatch> CompositorWatch::open() {
  ::Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return nullptr;
  int event_base = 0, error_base = 0;
  if (!XFixesQueryExtension(display, &event_base, &error_base)) {
    XCloseDisplay(display);
    return nullptr;
  }
  std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
  Atom selection = XInternAtom(display, name.c_str(), False);
  return std::make_unique<X11CompositorWatch>(display, selection);
}

}  // namespace pelko
