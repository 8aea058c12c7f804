// An Xlib connection whose errors its owner reads, and the window requests the X11 code shares.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <X11/Xlib.h>

namespace pelko {

// Xlib's default error handler ends the process, and windows vanish between two requests as a
// matter of course. The first error on this connection is kept until cleared, for the thread that
// opened it; errors on connections nobody opened this way go to the handler installed before ours.
class XConnection {
 public:
  // Takes over the open `display`: closed with the connection.
  explicit XConnection(::Display* display);
  ~XConnection();
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;

  ::Display* display() const { return display_; }
  const std::optional<XErrorEvent>& error() const { return error_; }
  void clear_error() { error_.reset(); }
  // The server went away (the session ended); every later request does nothing.
  bool lost() const { return lost_.load(); }

 private:
  static int on_x_error(::Display* display, XErrorEvent* event);

  ::Display* display_;
  std::optional<XErrorEvent> error_;
  // The connection opened before this one on the same thread.
  XConnection* outer_ = nullptr;
  std::atomic<bool> lost_{false};
};

// Xlib ends the whole process, from whichever thread noticed, when a connection's server goes
// away. On `display` it instead sets `lost` (when given) and leaves the connection dead, so that
// the program can finish a running take before it ends.
void keep_running_when_lost(::Display* display, std::atomic<bool>* lost);

// A window's place in the tree; children bottom to top.
struct WindowTree {
  Window root = 0;
  Window parent = 0;
  std::vector<Window> children;
};

std::optional<WindowTree> query_tree(::Display* display, Window window);

// A property as Xlib hands it over: one long per item at format 32, bytes at format 8.
template <int Format>
using PropertyValue = std::conditional_t<Format == 32, std::vector<unsigned long>, std::string>;

// The window's property `name` when it holds `type` at `Format`; nullopt when the request fails or
// the property is missing or of another type or format. Reads at most `max_length` 32-bit units.
template <int Format>
std::optional<PropertyValue<Format>> read_property(::Display* display, Window window, Atom name, Atom type,
                                                   long max_length = 1 << 20);

}  // namespace pelko
