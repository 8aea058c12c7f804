#pragma once

#include <memory>

namespace pelko {

// Whether a compositing manager runs on the X display: one owns the selection _NET_WM_CM_S<n>
// of the display's screen. The watch has an X connection of its own, whose socket the shell's
// loop watches; `update` reads what arrived.
class CompositorWatch {
 public:
  // None when the display cannot be reached or has no XFixes to report owner changes.
  static std::unique_ptr<CompositorWatch> open();
  virtual ~CompositorWatch() = default;

  virtual bool active() const = 0;
  // The connection's socket: readable when the X server sent something.
  virtual int fd() const = 0;
  // Takes every waiting event and asks the owner again; true when `active` changed.
  virtual bool update() = 0;
  // The connection is lost (the X server went away): its socket says nothing more.
  virtual bool broken() const = 0;
};

}  // namespace pelko
