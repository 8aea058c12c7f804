#include "framework/shell_qt/compositor_watch.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

namespace pelko {

namespace {

// On xcb a failed request is an answer like any other: nothing ends the process behind our back.
class XcbCompositorWatch final : public CompositorWatch {
 public:
  XcbCompositorWatch(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t selection)
      : connection_(connection), selection_(selection) {
    xcb_xfixes_select_selection_input(connection_, root, selection_,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_flush(connection_);
    update();
  }
  ~XcbCompositorWatch() override { xcb_disconnect(connection_); }

  bool active() const override { return active_; }
  int fd() const override { return xcb_get_file_descriptor(connection_); }
  bool broken() const override { return xcb_connection_has_error(connection_) != 0; }

  bool update() override {
    bool was = active_;
    // Asking the owner reads the socket too: events that came with the answer wait in xcb's
    // queue, where no readable socket would report them, so they are drained until none is left.
    for (;;) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) std::free(event);
      if (broken()) break;
      active_ = owner() != XCB_NONE;
      xcb_generic_event_t* more = xcb_poll_for_queued_event(connection_);
      if (more == nullptr) break;
      std::free(more);
    }
    return active_ != was;
  }

 private:
  xcb_window_t owner() {
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, selection_), nullptr);
    if (reply == nullptr) return XCB_NONE;
    xcb_window_t owner = reply->owner;
    std::free(reply);
    return owner;
  }

  xcb_connection_t* connection_;
  xcb_atom_t selection_;
  bool active_ = false;
};

}  // namespace

std::unique_ptr<CompositorWatch> CompositorWatch::open() {
  int screen_number = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screen_number);
  auto give_up = [&] {
    xcb_disconnect(connection);
    return nullptr;
  };
  if (xcb_connection_has_error(connection) != 0) return give_up();
  const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
  if (xfixes == nullptr || xfixes->present == 0) return give_up();
  // XFixes answers nothing before a client has told it the version it speaks.
  xcb_xfixes_query_version_reply_t* version = xcb_xfixes_query_version_reply(
      connection, xcb_xfixes_query_version(connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr);
  if (version == nullptr) return give_up();
  std::free(version);

  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screen_number && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem == 0) return give_up();
  xcb_window_t root = screens.data->root;

  std::string name = "_NET_WM_CM_S" + std::to_string(screen_number);
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
  if (atom == nullptr) return give_up();
  xcb_atom_t selection = atom->atom;
  std::free(atom);
  return std::make_unique<XcbCompositorWatch>(connection, root, selection);
}

}  // namespace pelko
