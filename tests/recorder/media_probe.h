#pragma once

// Reading recorded files back with the ffmpeg tools, and an X client whose window keeps changing.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/json.h"
#include "support/run_program.h"

// Xlib's macros (Status, None) clash with the program's names: it comes last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "support/x11_client.h"

namespace pelko::test {

// ffprobe's view of the first video stream (counting its frames) and of the container.
inline json probe_video(const std::filesystem::path& file) {
  auto output = test::run_program({"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                                   "stream=codec_name,profile,width,height,nb_read_frames,sample_aspect_ratio:"
                                   "format=duration,format_name",
                                   "-of", "json", file.string()});
  if (output.exit_code != 0) return json{{"error", output.output}};
  json parsed = json::parse(output.output, nullptr, false);
  if (parsed.is_discarded()) return json{{"error", output.output}};
  return parsed;
}

// Frames a recording should hold: one per turn of its frame rate from the first frame to the stop,
// while the screen keeps changing.
inline double expected_frames(const json& meta) {
  double seconds = (meta["durationMs"].get<double>() - meta["firstFrameOffsetMs"].get<double>()) / 1000;
  return seconds * meta["fps"].get<double>();
}

// The frames ffprobe decoded from the first video stream; -1 when the file has none.
inline int probed_frames(const json& probe) {
  if (probe.contains("error") || !probe.contains("streams") || probe["streams"].empty()) return -1;
  return std::stoi(probe["streams"][0].value("nb_read_frames", "-1"));
}

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// Every frame of the video cut to the rectangle, as RGB pixels.
inline std::vector<std::vector<Rgb>> decode_frames(const std::filesystem::path& file, int x, int y, int width,
                                                   int height) {
  auto raw = file.parent_path() / (file.stem().string() + ".rgb");
  std::string crop = "crop=" + std::to_string(width) + ":" + std::to_string(height) + ":" + std::to_string(x) + ":" +
                     std::to_string(y);
  auto output = test::run_program({"ffmpeg", "-y", "-v", "error", "-i", file.string(), "-vf", crop, "-f", "rawvideo",
                                   "-pix_fmt", "rgb24", raw.string()});
  std::vector<std::vector<Rgb>> frames;
  if (output.exit_code != 0) return frames;
  std::ifstream in(raw, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t frame_bytes = static_cast<std::size_t>(width) * height * 3;
  for (std::size_t offset = 0; offset + frame_bytes <= bytes.size(); offset += frame_bytes) {
    std::vector<Rgb> frame;
    for (std::size_t i = offset; i < offset + frame_bytes; i += 3) {
      frame.push_back({static_cast<std::uint8_t>(bytes[i]), static_cast<std::uint8_t>(bytes[i + 1]),
                       static_cast<std::uint8_t>(bytes[i + 2])});
    }
    frames.push_back(std::move(frame));
  }
  std::filesystem::remove(raw);
  return frames;
}

// Near enough to a colour after the trip through 4:2:0 video.
inline bool close_to(Rgb pixel, Rgb colour, int tolerance = 40) {
  return std::abs(pixel.r - colour.r) <= tolerance && std::abs(pixel.g - colour.g) <= tolerance &&
         std::abs(pixel.b - colour.b) <= tolerance;
}

// A window on a connection and a thread of its own. Solid windows keep one colour; animated ones
// repaint in changing colours every few milliseconds, so that the screen never rests.
class PaintedWindow {
 public:
  struct Spec {
    int x = 0, y = 0;
    unsigned width = 200, height = 100;
    unsigned long colour = 0xFFFFFF;  // 0xRRGGBB
    bool animated = false;
    bool managed = false;  // handed to the window manager, as a program's main window is
    std::string title = "Pelko test window";
  };

  explicit PaintedWindow(Spec spec) : spec_(std::move(spec)) {
    thread_ = std::thread([this] { run(); });
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return window_ != 0 || failed_; });
  }
  ~PaintedWindow() {
    stop_ = true;
    thread_.join();
  }
  PaintedWindow(const PaintedWindow&) = delete;
  PaintedWindow& operator=(const PaintedWindow&) = delete;

  unsigned long id() const { return window_; }
  // True once the window has the new size (a managed window's only when its window manager
  // has agreed), false when that does not happen within 5 s.
  bool resize(unsigned width, unsigned height) {
    std::uint64_t size = std::uint64_t{width} << 32 | height;
    resize_to_ = size;
    return wait_until([&] { return configured_.load() == size; });
  }

 private:
  void run() {
    ::Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
      std::lock_guard lock(mutex_);
      failed_ = true;
      ready_.notify_all();
      return;
    }
    Window root = DefaultRootWindow(display);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = spec_.managed ? False : True;
    attributes.background_pixel = spec_.colour;
    Window window = XCreateWindow(display, root, spec_.x, spec_.y, spec_.width, spec_.height, 0, CopyFromParent,
                                  InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XStoreName(display, window, spec_.title.c_str());
    XSelectInput(display, window, ExposureMask | StructureNotifyMask);
    XMapRaised(display, window);
    // Mapped and painted before anyone looks.
    for (XEvent event; !(XNextEvent(display, &event), event.type == MapNotify);) {
    }
    GC gc = XCreateGC(display, window, 0, nullptr);
    XSetForeground(display, gc, spec_.colour);
    XFillRectangle(display, window, gc, 0, 0, spec_.width, spec_.height);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    {
      std::lock_guard lock(mutex_);
      window_ = window;
      ready_.notify_all();
    }
    unsigned width = spec_.width;
    unsigned height = spec_.height;
    for (unsigned step = 0; !stop_; ++step) {
      if (std::uint64_t size = resize_to_.exchange(0); size != 0) {
        width = static_cast<unsigned>(size >> 32);
        height = static_cast<unsigned>(size & 0xFFFFFFFF);
        XResizeWindow(display, window, width, height);
      }
      while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ConfigureNotify && event.xconfigure.window == window) {
          configured_ = std::uint64_t{static_cast<unsigned>(event.xconfigure.width)} << 32 |
                        static_cast<unsigned>(event.xconfigure.height);
        }
      }
      if (spec_.animated) XSetForeground(display, gc, (step * 0x050301) & 0xFFFFFF);
      XFillRectangle(display, window, gc, 0, 0, width, height);
      XSync(display, False);
      std::this_thread::sleep_for(std::chrono::milliseconds(8));
    }
    XFreeGC(display, gc);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
  }

  Spec spec_;
  std::mutex mutex_;
  std::condition_variable ready_;
  Window window_ = 0;
  bool failed_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> resize_to_{0};   // width << 32 | height; 0: no change
  std::atomic<std::uint64_t> configured_{0};  // the size of the last ConfigureNotify, packed the same way
  std::thread thread_;
};

}  // namespace pelko::test
