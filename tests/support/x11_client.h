#pragma once

// A small X client for the capture-source tests: windows with chosen sizes, titles and types,
// and the helper processes (X server, window manager, xrandr) the tests start and stop.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace pelko::test {

// Polls `done` until it holds or the time is up.
inline bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// An X display number in [from, to) with no server: no lock file and no socket.
inline std::string free_display(int from, int to) {
  for (int n = from; n < to; ++n) {
    std::string number = std::to_string(n);
    if (access(("/tmp/.X" + number + "-lock").c_str(), F_OK) != 0 &&
        access(("/tmp/.X11-unix/X" + number).c_str(), F_OK) != 0) {
      return ":" + number;
    }
  }
  return "";
}

// Starts a program with DISPLAY set (when given) and its output sent to `log`; -1 on failure.
inline pid_t spawn(const std::vector<std::string>& argv, const std::string& display = "",
                   const std::string& log = "/dev/null") {
  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "DISPLAY=", 8) != 0) env_text.emplace_back(*e);
  }
  if (!display.empty()) env_text.push_back("DISPLAY=" + display);
  std::vector<char*> env;
  for (auto& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// Runs a program to its end; its exit status, or -1.
inline int run(const std::vector<std::string>& argv, const std::string& display = "") {
  pid_t pid = spawn(argv, display);
  if (pid < 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Ends a process this test started: politely, then firmly.
inline void stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  bool ended = wait_until([&] { return waitpid(pid, nullptr, WNOHANG) == pid; }, std::chrono::seconds(5));
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

struct WindowSpec {
  int x = 100;
  int y = 100;
  unsigned width = 300;
  unsigned height = 200;
  std::optional<std::string> title;         // _NET_WM_NAME, UTF-8
  std::optional<std::string> legacy_title;  // WM_NAME, Latin-1
  const char* type = nullptr;               // e.g. "_NET_WM_WINDOW_TYPE_UTILITY"
  bool skip_taskbar = false;
  bool map = true;
};

class X11Client {
 public:
  explicit X11Client(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}
  ~X11Client() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  X11Client(const X11Client&) = delete;
  X11Client& operator=(const X11Client&) = delete;

  bool connected() const { return display_ != nullptr; }
  ::Display* display() const { return display_; }
  Window root() const { return DefaultRootWindow(display_); }
  Atom atom(const char* name) const { return XInternAtom(display_, name, False); }

  // A top-level window placed where asked (static gravity: the window itself, not its frame).
  Window create(const WindowSpec& spec, Window parent = 0) {
    Window window = XCreateSimpleWindow(display_, parent != 0 ? parent : root(), spec.x, spec.y, spec.width,
                                        spec.height, 0, 0, 0xFFFFFF);
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = USPosition | PPosition | USSize | PWinGravity;
    hints->x = spec.x;
    hints->y = spec.y;
    hints->width = static_cast<int>(spec.width);
    hints->height = static_cast<int>(spec.height);
    hints->win_gravity = StaticGravity;
    XSetWMNormalHints(display_, window, hints);
    XFree(hints);
    if (spec.title) {
      XChangeProperty(display_, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(spec.title->data()), static_cast<int>(spec.title->size()));
    }
    if (spec.legacy_title) {
      XChangeProperty(display_, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(spec.legacy_title->data()),
                      static_cast<int>(spec.legacy_title->size()));
    }
    if (spec.type != nullptr) {
      Atom type = atom(spec.type);
      XChangeProperty(display_, window, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&type), 1);
    }
    if (spec.skip_taskbar) {
      Atom state = atom("_NET_WM_STATE_SKIP_TASKBAR");
      XChangeProperty(display_, window, atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&state), 1);
    }
    if (spec.map) XMapWindow(display_, window);
    XSync(display_, False);
    return window;
  }

  void destroy(Window window) {
    XDestroyWindow(display_, window);
    XSync(display_, False);
  }

  void unmap(Window window) {
    XUnmapWindow(display_, window);
    XSync(display_, False);
  }

  bool viewable(Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable;
  }

  // The window manager's stacking list, bottom to top.
  std::vector<Window> stacking() {
    std::vector<Window> result;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, root(), atom("_NET_CLIENT_LIST_STACKING"), 0, 4096, False, XA_WINDOW, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr) {
      auto* windows = reinterpret_cast<Window*>(data);
      result.assign(windows, windows + count);
    }
    if (data != nullptr) XFree(data);
    return result;
  }

  bool managed(Window window) {
    auto list = stacking();
    return std::find(list.begin(), list.end(), window) != list.end();
  }

 private:
  ::Display* display_;
};

}  // namespace pelko::test
