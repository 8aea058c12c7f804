// Screen capture on X11: MIT-SHM images of the root window (monitors) or of a window's composite
// pixmap (windows), taken when XDamage reports a change. Frames of a monitor on which one of the
// program's excluded windows shows are composed from the other windows' pixmaps instead.
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/capture.h"
#include "platform/loop_thread.h"

// Xlib defines macros (Status, Bool, None) that clash with ordinary names: it comes last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xrender.h>

#include "platform/x11/x_connection.h"
#include "platform/x11/xid.h"
// Our result type, not Xlib's int.
#undef Status

namespace pelko {

namespace {

using Clock = std::chrono::steady_clock;

// How soon a capture whose images are all held looks again.
constexpr auto kHeldRetry = std::chrono::milliseconds(2);

std::string capture_error(const std::string& text) { return "Graphics capture error: " + text; }

bool overlaps(const ScreenRect& a, const ScreenRect& b) {
  return std::int64_t{a.x} < std::int64_t{b.x} + b.width && std::int64_t{b.x} < std::int64_t{a.x} + a.width &&
         std::int64_t{a.y} < std::int64_t{b.y} + b.height && std::int64_t{b.y} < std::int64_t{a.y} + a.height;
}

// The capture thread's own connection; errors on it are kept until read.
class Connection {
 public:
  static Result<std::unique_ptr<Connection>> open() {
    ::Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return fail(capture_error("cannot open the X display"));
    return std::unique_ptr<Connection>(new Connection(display));
  }

  ::Display* display() const { return connection_.display(); }
  Window root() const { return DefaultRootWindow(display()); }
  bool lost() const { return connection_.lost(); }

  // Whether requests since the last call failed; waits for the server's answers.
  bool failed_since_check() {
    XSync(display(), False);
    bool failed = connection_.error().has_value();
    connection_.clear_error();
    return failed;
  }

  // Whether a request succeeded: its own answer `made` and no error since the last check. The
  // check runs whatever `made` says, so a failed request's error never reaches the next one.
  bool succeeded(bool made) {
    bool failed = failed_since_check();
    return made && !failed;
  }

  // The same for a request the caller waited on the answer of: the server answers in order, so
  // every error of it and of the requests before it is in already, and no round trip is needed.
  bool succeeded_after_reply(bool made) {
    bool failed = connection_.error().has_value();
    connection_.clear_error();
    return made && !failed;
  }

 private:
  explicit Connection(::Display* display) : connection_(display) {}
  XConnection connection_;
};

// An image in memory shared with the X server, of one size and depth. Its frames hold the memory:
// it stays mapped until the last holder lets go, and the image is not grabbed into meanwhile.
class ShmImage {
 public:
  static Result<std::unique_ptr<ShmImage>> create(Connection& connection, Visual* visual, int depth,
                                                  std::uint32_t width, std::uint32_t height) {
    std::unique_ptr<ShmImage> image(new ShmImage(connection.display()));
    image->image_ = XShmCreateImage(connection.display(), visual, static_cast<unsigned>(depth), ZPixmap, nullptr,
                                    &image->info_, width, height);
    if (image->image_ == nullptr) return fail(capture_error("cannot create a shared-memory image"));
    if (image->image_->bits_per_pixel != 32 || image->image_->byte_order != LSBFirst ||
        image->image_->red_mask != 0xFF0000 || image->image_->green_mask != 0xFF00 ||
        image->image_->blue_mask != 0xFF) {
      return fail(capture_error("the screen's pixels are not 32-bit BGRA"));
    }
    std::size_t bytes = static_cast<std::size_t>(image->image_->bytes_per_line) * height;
    image->info_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (image->info_.shmid < 0) return fail(capture_error(os_error_text(errno)));
    void* memory = shmat(image->info_.shmid, nullptr, 0);
    // Removed now, freed once both sides detach.
    shmctl(image->info_.shmid, IPC_RMID, nullptr);
    if (memory == reinterpret_cast<void*>(-1)) return fail(capture_error(os_error_text(errno)));
    image->memory_ = std::shared_ptr<void>(memory, [](void* address) { shmdt(address); });
    image->info_.shmaddr = image->image_->data = static_cast<char*>(memory);
    image->info_.readOnly = False;
    if (!connection.succeeded(XShmAttach(connection.display(), &image->info_))) {
      return fail(capture_error("the X server cannot attach the shared memory"));
    }
    image->attached_ = true;
    return image;
  }

  ~ShmImage() {
    if (attached_) {
      XShmDetach(display_, &info_);
      XSync(display_, False);
    }
    if (image_ != nullptr) {
      image_->data = nullptr;
      XDestroyImage(image_);
    }
  }
  ShmImage(const ShmImage&) = delete;
  ShmImage& operator=(const ShmImage&) = delete;

  std::uint32_t width() const { return static_cast<std::uint32_t>(image_->width); }
  std::uint32_t height() const { return static_cast<std::uint32_t>(image_->height); }
  int depth() const { return image_->depth; }
  // Whether a frame of it is still held.
  bool lent() const { return loan_.lent(); }
  void touch() { std::memset(image_->data, 0, static_cast<std::size_t>(image_->bytes_per_line) * height()); }

  // Fills the image from the drawable at (x, y); false when the drawable cannot give it.
  bool grab(Connection& connection, Drawable drawable, int x, int y) {
    return connection.succeeded_after_reply(XShmGetImage(connection.display(), drawable, image_, x, y, AllPlanes));
  }

  // The picture last grabbed, lent until the frame and its copies are gone.
  BgraFrame frame() {
    return {reinterpret_cast<const std::uint8_t*>(image_->data), width(), height(),
            static_cast<std::size_t>(image_->bytes_per_line), loan_.lend(memory_)};
  }

 private:
  explicit ShmImage(::Display* display) : display_(display) {}
  ::Display* display_;
  XShmSegmentInfo info_{};
  XImage* image_ = nullptr;
  std::shared_ptr<void> memory_;
  PixelLoan loan_;
  bool attached_ = false;
};

// A few images of one size, all made at once: each grab goes to one whose last frame is no longer
// held, so that the frame handler can keep a frame while the next one is taken.
class ShmImages {
 public:
  // Enough for the encoder's queue of pictures, the one it converts and the one being taken.
  static constexpr std::size_t kLimit = 4;

  static Result<ShmImages> create(Connection& connection, Visual* visual, int depth, std::uint32_t width,
                                  std::uint32_t height) {
    ShmImages images(width, height, depth);
    for (std::size_t i = 0; i < kLimit; ++i) {
      auto image = ShmImage::create(connection, visual, depth, width, height);
      if (!image) return fail(image.error());
      // The two that a capture keeping up takes turns with get their pages now: the first grab
      // into fresh memory took a turn or more on a busy machine. The others only when needed.
      if (i < 2) image.value()->touch();
      images.images_.push_back(std::move(*image));
    }
    return images;
  }

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  int depth() const { return depth_; }

  // Whether an image is free.
  bool available() const { return free_image() != nullptr; }

  // An image no frame holds; nullptr when all are held.
  ShmImage* free_image() const {
    auto free = std::ranges::find_if(images_, [](const auto& image) { return !image->lent(); });
    return free == images_.end() ? nullptr : free->get();
  }

 private:
  ShmImages(std::uint32_t width, std::uint32_t height, int depth) : width_(width), height_(height), depth_(depth) {}
  std::uint32_t width_;
  std::uint32_t height_;
  int depth_;
  std::vector<std::unique_ptr<ShmImage>> images_;
};

// Where frames come from: it sets up change reports and takes a picture when asked.
class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // An event of the source's own (other than damage).
  virtual void on_event(const XEvent&) {}
  // Marks everything seen so far as captured; later changes report damage again.
  virtual void clear_damage() = 0;
  // Whether a picture can be taken now: false while the frame handler still holds every image.
  virtual bool can_grab() const = 0;
  // The current picture; nullopt when there is nothing to show (a window that is not mapped).
  virtual Result<std::optional<BgraFrame>> grab() = 0;
};

// A monitor: its rectangle of the root window. While an excluded window shows on it, the frame is
// composed from the other top-level windows' composite pixmaps, bottom to top, over the desktop's
// wallpaper pixmap (black where there is none).
class MonitorSource final : public FrameSource {
 public:
  MonitorSource(Connection& connection, ScreenRect area, const ExclusionSet* excluded)
      : connection_(connection), area_(area), excluded_(excluded) {}

  ~MonitorSource() override {
    ::Display* display = connection_.display();
    for (auto& [window, damage] : window_damage_) XDamageDestroy(display, damage);
    if (root_damage_ != 0) XDamageDestroy(display, root_damage_);
    if (composed_picture_ != 0) XRenderFreePicture(display, composed_picture_);
    if (composed_ != 0) XFreePixmap(display, composed_);
    (void)connection_.failed_since_check();
  }

  Status start() {
    ::Display* display = connection_.display();
    XWindowAttributes root;
    XGetWindowAttributes(display, connection_.root(), &root);
    root_visual_ = root.visual;
    root_depth_ = root.depth;
    auto images = ShmImages::create(connection_, root_visual_, root_depth_, static_cast<std::uint32_t>(area_.width),
                                    static_cast<std::uint32_t>(area_.height));
    if (!images) return fail(images.error());
    images_ = std::move(*images);
    root_damage_ = XDamageCreate(display, connection_.root(), XDamageReportNonEmpty);
    if (connection_.failed_since_check()) return fail(capture_error("cannot watch the screen for changes"));
    return {};
  }

  void clear_damage() override {
    XDamageSubtract(connection_.display(), root_damage_, 0, 0);
    for (auto& [window, damage] : window_damage_) XDamageSubtract(connection_.display(), damage, 0, 0);
  }

  bool can_grab() const override { return images_->available(); }

  Result<std::optional<BgraFrame>> grab() override {
    ShmImage* image = images_->free_image();
    if (image == nullptr) return std::optional<BgraFrame>{};
    std::vector<Window> hidden = excluded_top_levels();
    if (hidden.empty()) {
      if (!image->grab(connection_, connection_.root(), area_.x, area_.y)) return std::optional<BgraFrame>{};
      return std::optional<BgraFrame>(image->frame());
    }
    if (auto composed = compose(hidden); !composed) return fail(composed.error());
    if (!image->grab(connection_, composed_, 0, 0)) return std::optional<BgraFrame>{};
    return std::optional<BgraFrame>(image->frame());
  }

 private:
  // The root's children that hold an excluded window and show on this monitor now.
  std::vector<Window> excluded_top_levels() {
    std::vector<Window> result;
    if (excluded_ == nullptr) return result;
    for (std::uint64_t handle : excluded_->snapshot()) {
      // A handle that cannot name a window (the headless shell's) costs no request.
      if (!valid_xid(handle)) continue;
      auto top = top_level_of(static_cast<Window>(handle));
      if (!top || std::ranges::find(result, *top) != result.end()) continue;
      XWindowAttributes attributes;
      if (!connection_.succeeded(XGetWindowAttributes(connection_.display(), *top, &attributes))) continue;
      if (attributes.map_state != IsViewable) continue;
      ScreenRect outer{attributes.x, attributes.y, attributes.width + 2 * attributes.border_width,
                       attributes.height + 2 * attributes.border_width};
      if (overlaps(outer, area_)) result.push_back(*top);
    }
    return result;
  }

  std::optional<Window> top_level_of(Window window) {
    for (int depth = 0; depth < 64; ++depth) {
      auto tree = query_tree(connection_.display(), window);
      if (!connection_.succeeded(tree.has_value())) return std::nullopt;
      if (tree->parent == tree->root || tree->parent == 0) return window;
      window = tree->parent;
    }
    return std::nullopt;
  }

  Status compose(const std::vector<Window>& hidden) {
    ::Display* display = connection_.display();
    if (composed_ == 0) {
      // Every top-level window gets a pixmap of its own; the server still shows them as before.
      XCompositeRedirectSubwindows(display, connection_.root(), CompositeRedirectAutomatic);
      composed_ = XCreatePixmap(display, connection_.root(), static_cast<unsigned>(area_.width),
                                static_cast<unsigned>(area_.height), static_cast<unsigned>(root_depth_));
      composed_picture_ =
          XRenderCreatePicture(display, composed_, XRenderFindVisualFormat(display, root_visual_), 0, nullptr);
      if (connection_.failed_since_check()) return fail(capture_error("cannot compose the screen"));
    }

    paint_wallpaper();
    auto tree = query_tree(display, connection_.root());
    if (!connection_.succeeded(tree.has_value())) return {};
    std::set<Window> present;
    // Bottom to top.
    for (Window window : tree->children) {
      present.insert(window);
      watch(window);
      if (std::ranges::find(hidden, window) != hidden.end()) continue;
      paint_window(window);
    }
    std::erase_if(window_damage_, [&](const auto& entry) {
      if (present.contains(entry.first)) return false;
      XDamageDestroy(display, entry.second);
      return true;
    });
    (void)connection_.failed_since_check();
    return {};
  }

  // Windows under an excluded one change without the root seeing it: each top-level reports its
  // own damage while frames are composed.
  void watch(Window window) {
    if (window_damage_.contains(window)) return;
    Damage damage = XDamageCreate(connection_.display(), window, XDamageReportNonEmpty);
    if (!connection_.failed_since_check()) window_damage_.emplace(window, damage);
  }

  void paint_wallpaper() {
    ::Display* display = connection_.display();
    XRenderColor black{0, 0, 0, 0xFFFF};
    XRenderFillRectangle(display, PictOpSrc, composed_picture_, &black, 0, 0, static_cast<unsigned>(area_.width),
                         static_cast<unsigned>(area_.height));
    Atom property = XInternAtom(display, "_XROOTPMAP_ID", False);
    auto ids = read_property<32>(display, connection_.root(), property, XA_PIXMAP, 1);
    Pixmap wallpaper = ids && ids->size() == 1 ? static_cast<Pixmap>((*ids)[0]) : 0;
    if (wallpaper == 0) return;
    XRenderPictureAttributes repeat{};
    repeat.repeat = RepeatNormal;
    Picture picture =
        XRenderCreatePicture(display, wallpaper, XRenderFindVisualFormat(display, root_visual_), CPRepeat, &repeat);
    XRenderComposite(display, PictOpSrc, picture, 0, composed_picture_, area_.x, area_.y, 0, 0, 0, 0,
                     static_cast<unsigned>(area_.width), static_cast<unsigned>(area_.height));
    XRenderFreePicture(display, picture);
    (void)connection_.failed_since_check();
  }

  void paint_window(Window window) {
    ::Display* display = connection_.display();
    XWindowAttributes attributes;
    if (!connection_.succeeded(XGetWindowAttributes(display, window, &attributes))) return;
    if (attributes.map_state != IsViewable || attributes.c_class != InputOutput) return;
    int width = attributes.width + 2 * attributes.border_width;
    int height = attributes.height + 2 * attributes.border_width;
    if (!overlaps({attributes.x, attributes.y, width, height}, area_)) return;
    XRenderPictFormat* format = XRenderFindVisualFormat(display, attributes.visual);
    if (format == nullptr) return;
    Pixmap pixmap = XCompositeNameWindowPixmap(display, window);
    Picture picture = XRenderCreatePicture(display, pixmap, format, 0, nullptr);
    int op = format->direct.alphaMask != 0 ? PictOpOver : PictOpSrc;
    XRenderComposite(display, op, picture, 0, composed_picture_, 0, 0, 0, 0, attributes.x - area_.x,
                     attributes.y - area_.y, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XRenderFreePicture(display, picture);
    XFreePixmap(display, pixmap);
    (void)connection_.failed_since_check();
  }

  Connection& connection_;
  ScreenRect area_;
  const ExclusionSet* excluded_;
  Visual* root_visual_ = nullptr;
  int root_depth_ = 0;
  std::optional<ShmImages> images_;
  Damage root_damage_ = 0;
  Pixmap composed_ = 0;
  Picture composed_picture_ = 0;
  std::map<Window, Damage> window_damage_;
};

// One window: its composite pixmap, which holds the whole window even where others cover it.
class WindowSource final : public FrameSource {
 public:
  WindowSource(Connection& connection, Window window) : connection_(connection), window_(window) {}

  ~WindowSource() override {
    ::Display* display = connection_.display();
    if (pixmap_ != 0) XFreePixmap(display, pixmap_);
    if (damage_ != 0) XDamageDestroy(display, damage_);
    images_.reset();
    (void)connection_.failed_since_check();
  }

  Status start() {
    ::Display* display = connection_.display();
    XWindowAttributes attributes;
    if (!connection_.succeeded(XGetWindowAttributes(display, window_, &attributes))) {
      return fail(capture_error("the window is gone"));
    }
    XSelectInput(display, window_, StructureNotifyMask);
    XCompositeRedirectWindow(display, window_, CompositeRedirectAutomatic);
    damage_ = XDamageCreate(display, window_, XDamageReportNonEmpty);
    if (connection_.failed_since_check()) return fail(capture_error("cannot watch the window for changes"));
    mapped_ = attributes.map_state == IsViewable;
    return {};
  }

  void on_event(const XEvent& event) override {
    if (event.xany.window != window_) return;
    switch (event.type) {
      case ConfigureNotify:
      case MapNotify:
        forget_pixmap();
        mapped_ = true;
        break;
      case UnmapNotify:
        forget_pixmap();
        mapped_ = false;
        break;
      // The window went away: frames stop, the capture waits for its stop.
      case DestroyNotify:
        forget_pixmap();
        mapped_ = false;
        gone_ = true;
        break;
      default:
        break;
    }
  }

  void clear_damage() override { XDamageSubtract(connection_.display(), damage_, 0, 0); }

  // A window's size changes with its pixmap: then a grab makes new images.
  bool can_grab() const override { return pixmap_ == 0 || !images_ || images_->available(); }

  Result<std::optional<BgraFrame>> grab() override {
    if (!mapped_ || gone_) return std::optional<BgraFrame>{};
    ::Display* display = connection_.display();
    if (pixmap_ == 0) {
      XWindowAttributes attributes;
      if (!connection_.succeeded(XGetWindowAttributes(display, window_, &attributes))) {
        return std::optional<BgraFrame>{};
      }
      // The pixmap is renamed after every change of size, and holds the border too.
      pixmap_ = XCompositeNameWindowPixmap(display, window_);
      if (connection_.failed_since_check()) {
        pixmap_ = 0;
        return std::optional<BgraFrame>{};
      }
      border_ = attributes.border_width;
      auto width = static_cast<std::uint32_t>(attributes.width);
      auto height = static_cast<std::uint32_t>(attributes.height);
      if (!images_ || images_->width() != width || images_->height() != height ||
          images_->depth() != attributes.depth) {
        images_.reset();
        auto images = ShmImages::create(connection_, attributes.visual, attributes.depth, width, height);
        if (!images) return fail(images.error());
        images_ = std::move(*images);
      }
    }
    ShmImage* image = images_->free_image();
    if (image == nullptr) return std::optional<BgraFrame>{};
    if (!image->grab(connection_, pixmap_, border_, border_)) {
      forget_pixmap();
      return std::optional<BgraFrame>{};
    }
    return std::optional<BgraFrame>(image->frame());
  }

 private:
  void forget_pixmap() {
    if (pixmap_ != 0) XFreePixmap(connection_.display(), pixmap_);
    pixmap_ = 0;
  }

  Connection& connection_;
  Window window_;
  Damage damage_ = 0;
  Pixmap pixmap_ = 0;
  int border_ = 0;
  bool mapped_ = false;
  bool gone_ = false;
  std::optional<ShmImages> images_;
};

Result<ScreenRect> monitor_area(MonitorHandle monitor) {
  auto system = open_window_system();
  if (!system) return fail(capture_error(system.error()));
  auto geometry = (*system)->monitor_geometry(monitor);
  if (!geometry) return fail(capture_error("the monitor is gone"));
  return geometry->monitor;
}

// The capture thread's body: set up, report the start, then take a frame whenever the content
// changed (no sooner than the settings allow) until a quit message or the halt flag.
Status run_capture(LoopThread& thread, const CaptureItem& item, const CaptureSettings& settings,
                   const CaptureCallbacks& callbacks, std::atomic<bool>& halt) {
  thread.open_queue();
  auto connection = Connection::open();
  if (!connection) return fail(connection.error());
  ::Display* display = (*connection)->display();
  int damage_base = 0;
  int damage_error = 0;
  int major = 0;
  int minor = 0;
  Bool pixmaps = False;
  if (!XShmQueryVersion(display, &major, &minor, &pixmaps)) {
    return fail(capture_error("the X server does not offer shared-memory images (MIT-SHM)"));
  }
  if (!XDamageQueryExtension(display, &damage_base, &damage_error)) {
    return fail(capture_error("the X server does not report damage (XDamage)"));
  }
  int event_base = 0;
  int error_base = 0;
  if (!XCompositeQueryExtension(display, &event_base, &error_base)) {
    return fail(capture_error("the X server does not offer window pixmaps (XComposite)"));
  }
  if (!XRenderQueryExtension(display, &event_base, &error_base)) {
    return fail(capture_error("the X server does not offer XRender"));
  }

  std::unique_ptr<FrameSource> source;
  if (item.kind == CaptureItem::Kind::monitor) {
    auto area = monitor_area(item.monitor);
    if (!area) return fail(area.error());
    auto monitor = std::make_unique<MonitorSource>(**connection, *area, settings.excluded);
    if (auto started = monitor->start(); !started) return started;
    source = std::move(monitor);
  } else {
    auto window = std::make_unique<WindowSource>(**connection, static_cast<Window>(item.window));
    if (auto started = window->start(); !started) return started;
    source = std::move(window);
  }

  if (auto created = callbacks.create_handler(); !created) return fail("New handler error: " + created.error());
  thread.report_started();

  // The content as it is at the start counts as changed.
  bool dirty = true;
  // A picture asked for, taken at once, off the grid of turns.
  bool requested = false;
  Clock::time_point next_grab = Clock::now();
  // While the frame handler holds every image, no picture is taken before this.
  Clock::time_point held_until = next_grab;
  pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {thread.wake_fd(), POLLIN, 0}};
  while (true) {
    XFlush(display);
    // Without a change to take, wait for one; with one, until its turn.
    timespec timeout{};
    timespec* wait = nullptr;
    if (dirty) {
      auto due = requested ? held_until : std::max(next_grab, held_until);
      auto left = std::max(due - Clock::now(), Clock::duration::zero());
      timeout.tv_sec = std::chrono::duration_cast<std::chrono::seconds>(left).count();
      timeout.tv_nsec = (left - std::chrono::seconds(timeout.tv_sec)).count();
      wait = &timeout;
    }
    if (XPending(display) == 0 && ppoll(fds, 2, wait, nullptr) < 0 && errno != EINTR) {
      return fail(capture_error(os_error_text(errno)));
    }
    if (thread.quit_posted() || halt.load()) return {};
    if (thread.take_frame_request()) requested = dirty = true;
    // The X server went away (the session ended): no frame can come any more, and the capture
    // ends as a stop would, leaving what it delivered for the stop to finish.
    if ((*connection)->lost()) return {};
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == damage_base + XDamageNotify) {
        dirty = true;
      } else {
        source->on_event(event);
        dirty = true;
      }
    }
    if (!dirty || Clock::now() < held_until || (!requested && Clock::now() < next_grab)) continue;
    // The frame handler holds every image: looked at again in a moment.
    if (!source->can_grab()) {
      held_until = Clock::now() + kHeldRetry;
      continue;
    }

    // Cleared before the picture is taken: whatever changes during the grab makes the next frame.
    source->clear_damage();
    dirty = requested = false;
    auto now = Clock::now();
    // Frames keep to a steady grid of turns; one that fell a whole turn behind starts a new grid.
    next_grab += settings.min_update_interval;
    if (next_grab <= now) next_grab = now + settings.min_update_interval;
    auto picture = source->grab();
    // A grab the server's end cut short is no picture of the screen.
    if ((*connection)->lost()) return {};
    if (!picture) return fail(picture.error());
    if (!*picture) continue;
    CapturedFrame frame{**picture, now.time_since_epoch()};
    if (auto handled = callbacks.on_frame(frame, halt); !handled)
      return fail("Frame handler error: " + handled.error());
    if (halt.load()) return {};
  }
}

class X11ScreenCapture final : public ScreenCapture {
 public:
  Result<StartedCapture> start(const CaptureItem& item, const CaptureSettings& settings,
                               CaptureCallbacks callbacks) override {
    // The border setting needs nothing here: X11 draws no frame around a captured item.
    auto halt = std::make_shared<std::atomic<bool>>(false);
    auto thread = LoopThread::spawn([item, settings, callbacks = std::move(callbacks), halt](LoopThread& self) {
      return run_capture(self, item, settings, callbacks, *halt);
    });
    if (!thread) return fail("Failed to initialize the capture thread: " + thread.error());
    if (!(*thread)->wait_started()) {
      auto exit = (*thread)->join();
      if (exit.panicked) return fail("Failed to initialize the capture thread");
      if (!exit.result) return fail(exit.result.error());
      return fail("Failed to initialize the capture thread");
    }
    return StartedCapture{std::move(*thread), halt};
  }
};

}  // namespace

std::shared_ptr<ScreenCapture> desktop_screen_capture() { return std::make_shared<X11ScreenCapture>(); }

}  // namespace pelko
