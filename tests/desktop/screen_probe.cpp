// What the desktop tests read off the X server and put on it:
//   pelko_screen_probe pixel X Y            prints the root window's pixel there as RRGGBB
//   pelko_screen_probe window RRGGBB X Y W H maps a desktop window of that colour (the window
//                                           manager keeps it below every other), prints its id
//                                           and keeps it painted until it is killed
//   pelko_screen_probe shape ID             prints how many rectangles make the window's bounding
//                                           shape (1 for a window that is not shaped)
//   pelko_screen_probe watch STEP MS COUNT   every MS ms, COUNT times, prints the wall-clock time in ms
//                                           and the screen's pixels on a STEP-pixel grid, one line each
//   pelko_screen_probe unmapped ID          prints "watching" once it listens, then the wall-clock
//                                           time in ms at which the window is unmapped or destroyed
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

namespace {

int usage(const char* self) {
  std::fprintf(stderr,
               "usage: %s pixel X Y [COUNT] | window RRGGBB X Y WIDTH HEIGHT | shape ID | watch STEP MS COUNT | "
               "unmapped ID\n",
               self);
  return 2;
}

// `count` pixels of a row from one read, so that they show the screen at one instant (an animated
// edge moves between separate reads).
int pixel(::Display* display, int x, int y, int count) {
  if (count < 1) return 2;
  XImage* image =
      XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(count), 1, AllPlanes, ZPixmap);
  if (image == nullptr) {
    std::fprintf(stderr, "cannot read the pixels at %d,%d\n", x, y);
    return 1;
  }
  for (int i = 0; i < count; ++i) std::printf("%06lx\n", XGetPixel(image, i, 0) & 0xFFFFFF);
  XDestroyImage(image);
  return 0;
}

int shape(::Display* display, Window id) {
  int count = 0, ordering = 0;
  XRectangle* rectangles = XShapeGetRectangles(display, id, ShapeBounding, &count, &ordering);
  if (rectangles != nullptr) XFree(rectangles);
  std::printf("%d\n", count);
  return 0;
}

// The moment the server tells of it: a test that polls with a new process each time measures its
// own start-ups instead.
int unmapped(::Display* display, Window id) {
  XSelectInput(display, id, StructureNotifyMask);
  XWindowAttributes attributes{};
  bool mapped = XGetWindowAttributes(display, id, &attributes) != 0 && attributes.map_state != IsUnmapped;
  std::printf("watching\n");
  std::fflush(stdout);
  for (XEvent event; mapped;) {
    XNextEvent(display, &event);
    mapped = event.type != UnmapNotify && event.type != DestroyNotify;
  }
  auto now = std::chrono::system_clock::now().time_since_epoch();
  std::printf("%lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
  return 0;
}

int window(::Display* display, unsigned long colour, int x, int y, unsigned width, unsigned height) {
  XSetWindowAttributes attributes{};
  attributes.background_pixel = colour;
  Window id = XCreateWindow(display, DefaultRootWindow(display), x, y, width, height, 0, CopyFromParent, InputOutput,
                            CopyFromParent, CWBackPixel, &attributes);
  XStoreName(display, id, "Pelko test colour");
  Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
  Atom desktop = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
  XChangeProperty(display, id, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&desktop), 1);
  XSizeHints hints{};
  hints.flags = USPosition | USSize;
  hints.x = x;
  hints.y = y;
  hints.width = static_cast<int>(width);
  hints.height = static_cast<int>(height);
  XSetWMNormalHints(display, id, &hints);
  XSelectInput(display, id, StructureNotifyMask);
  XMapWindow(display, id);
  for (XEvent event; !(XNextEvent(display, &event), event.type == MapNotify);) {
  }
  XClearWindow(display, id);
  XSync(display, False);
  std::printf("%lu\n", id);
  std::fflush(stdout);
  // The server paints the background wherever the window is exposed; nothing else to do.
  for (XEvent event;;) XNextEvent(display, &event);
}

// One connection for every read: a new process per read would take longer than the paints it times.
int watch(::Display* display, int step, int every_ms, int count) {
  if (step < 1 || every_ms < 1 || count < 1) return 2;
  Window root = DefaultRootWindow(display);
  XWindowAttributes size{};
  XGetWindowAttributes(display, root, &size);
  std::string line;
  for (int n = 0; n < count; ++n) {
    auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(every_ms);
    XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(size.width),
                              static_cast<unsigned>(size.height), AllPlanes, ZPixmap);
    auto at = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                  .count();
    if (image == nullptr) return 1;
    line = std::to_string(at);
    char hex[8];
    for (int y = step / 2; y < size.height; y += step) {
      for (int x = step / 2; x < size.width; x += step) {
        std::snprintf(hex, sizeof hex, " %06lx", XGetPixel(image, x, y) & 0xFFFFFF);
        line += hex;
      }
    }
    XDestroyImage(image);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    std::this_thread::sleep_until(next);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage(argv[0]);
  ::Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "cannot open the X display\n");
    return 1;
  }
  std::string what = argv[1];
  if (what == "pixel" && (argc == 4 || argc == 5)) {
    return pixel(display, std::atoi(argv[2]), std::atoi(argv[3]), argc == 5 ? std::atoi(argv[4]) : 1);
  }
  if (what == "watch" && argc == 5) return watch(display, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
  if (what == "shape" && argc == 3) return shape(display, std::strtoul(argv[2], nullptr, 0));
  if (what == "unmapped" && argc == 3) return unmapped(display, std::strtoul(argv[2], nullptr, 0));
  if (what == "window" && argc == 7) {
    return window(display, std::strtoul(argv[2], nullptr, 16), std::atoi(argv[3]), std::atoi(argv[4]),
                  static_cast<unsigned>(std::atoi(argv[5])), static_cast<unsigned>(std::atoi(argv[6])));
  }
  return usage(argv[0]);
}
