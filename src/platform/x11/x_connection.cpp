#include "platform/x11/x_connection.h"

#include <atomic>
#include <mutex>

namespace pelko {

namespace {

// Xlib calls the handler on the thread that reads the failed request's reply: the connection's own.
thread_local XConnection* t_innermost = nullptr;
thread_local bool t_forwarding = false;
std::atomic<XErrorHandler> g_previous_handler{nullptr};

}  // namespace

void keep_running_when_lost(::Display* display, std::atomic<bool>* lost) {
  // Xlib's own handler ends the process itself; this one leaves that to each connection's exit
  // handler, which on connections of others stays Xlib's.
  static std::once_flag once;
  std::call_once(once, [] { XSetIOErrorHandler([](::Display*) { return 0; }); });
  XSetIOErrorExitHandler(
      display,
      [](::Display*, void* flag) {
        if (flag != nullptr) static_cast<std::atomic<bool>*>(flag)->store(true);
      },
      lost);
}

XConnection::XConnection(::Display* display) : display_(display) {
  keep_running_when_lost(display, &lost_);
  {
    // Each new connection takes the handler back, should someone have set theirs since.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    XErrorHandler previous = XSetErrorHandler(on_x_error);
    if (previous != on_x_error) g_previous_handler = previous;
  }
  outer_ = t_innermost;
  t_innermost = this;
}

XConnection::~XConnection() {
  XSync(display_, False);
  for (XConnection** link = &t_innermost; *link != nullptr; link = &(*link)->outer_) {
    if (*link == this) {
      *link = outer_;
      break;
    }
  }
  XCloseDisplay(display_);
}

int XConnection::on_x_error(::Display* display, XErrorEvent* event) {
  for (XConnection* connection = t_innermost; connection != nullptr; connection = connection->outer_) {
    if (connection->display_ != display) continue;
    if (!connection->error_) connection->error_ = *event;
    return 0;
  }
  XErrorHandler previous = g_previous_handler.load();
  if (previous == nullptr || t_forwarding) return 0;
  t_forwarding = true;
  previous(display, event);
  t_forwarding = false;
  return 0;
}

std::optional<WindowTree> query_tree(::Display* display, Window window) {
  WindowTree tree;
  Window* children = nullptr;
  unsigned int count = 0;
  bool queried = XQueryTree(display, window, &tree.root, &tree.parent, &children, &count);
  if (queried && children != nullptr) tree.children.assign(children, children + count);
  if (children != nullptr) XFree(children);
  if (!queried) return std::nullopt;
  return tree;
}

template <int Format>
std::optional<PropertyValue<Format>> read_property(::Display* display, Window window, Atom name, Atom type,
                                                   long max_length) {
  static_assert(Format == 8 || Format == 32);
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, name, 0, max_length, False, type, &actual, &format, &count, &after, &data) !=
      Success) {
    return std::nullopt;
  }
  std::optional<PropertyValue<Format>> value;
  if (actual == type && format == Format) {
    using Item = PropertyValue<Format>::value_type;
    const auto* items = reinterpret_cast<const Item*>(data);
    value.emplace(items, items + (data != nullptr ? count : 0));
  }
  if (data != nullptr) XFree(data);
  return value;
}

template std::optional<PropertyValue<8>> read_property<8>(::Display*, Window, Atom, Atom, long);
template std::optional<PropertyValue<32>> read_property<32>(::Display*, Window, Atom, Atom, long);

}  // namespace pelko
