#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "framework/exclusion.h"
#include "framework/result.h"
#include "platform/display.h"
#include "platform/video_frame.h"

namespace pelko {

// What is captured: a whole monitor or one top-level window.
struct CaptureItem {
  enum class Kind { monitor, window };
  Kind kind = Kind::monitor;
  MonitorHandle monitor = 0;
  WindowHandle window = 0;

  static CaptureItem of_monitor(MonitorHandle handle) { return {Kind::monitor, handle, 0}; }
  static CaptureItem of_window(WindowHandle handle) { return {Kind::window, 0, handle}; }
};

// Frames never show the pointer: the studio draws it from the pointer track.
struct CaptureSettings {
  // The frame the system draws around a captured item; nullopt leaves the system's default.
  std::optional<bool> border;
  // Frames come no closer together than this; zero for as fast as the content changes.
  std::chrono::nanoseconds min_update_interval{0};
  // The program's own windows, left out of monitor captures; read on the capture thread. Must
  // outlive the capture.
  const ExclusionSet* excluded = nullptr;
};

// One new picture of the captured item, valid only during the call.
struct CapturedFrame {
  BgraFrame image;
  std::chrono::nanoseconds timestamp{0};  // the capture clock (monotonic)
};

// The program's side of a capture, called on the capture thread.
struct CaptureCallbacks {
  // Builds the frame handler before the capture starts; its error fails the start.
  std::function<Status()> create_handler;
  // Once for each frame in which the content changed, one at a time. Setting `halt` ends the
  // capture after this frame; an error ends it with that error.
  std::function<Status(const CapturedFrame& frame, std::atomic<bool>& halt)> on_frame;
};

// How a capture thread ended.
struct CaptureThreadExit {
  bool panicked = false;  // its body left by an exception
  Status result;          // the capture's error, if it had one
};

enum class PostResult {
  posted,
  no_queue_yet,  // the thread has not opened its message queue yet (or has closed it)
  failed,
};

// The capture thread, which owns the capture and runs its message loop until a quit message.
// It ends by itself, without an error, when the display goes away with the session: what it
// delivered until then is whole.
class CaptureThread {
 public:
  virtual ~CaptureThread() = default;
  virtual bool has_ended() const = 0;
  // Waits until the thread has ended or the deadline has passed; true when it has ended.
  virtual bool wait_ended_until(std::chrono::steady_clock::time_point deadline) = 0;
  virtual PostResult post_quit() = 0;
  // Asks for a picture now, changed or not: a still screen sends no frame of its own, and a
  // stopping recording is finished by the next frame.
  virtual void request_frame() = 0;
  // Waits for the thread's end; call once.
  virtual CaptureThreadExit join() = 0;
};

struct StartedCapture {
  std::unique_ptr<CaptureThread> thread;
  // Set by the holder to stop the capture from outside; the thread delivers no frame after it.
  std::shared_ptr<std::atomic<bool>> halt;
};

class ScreenCapture {
 public:
  virtual ~ScreenCapture() = default;
  // Starts a capture thread, which builds the handler and starts the capture; returns once the
  // capture runs, or with the thread's error when it ended first.
  virtual Result<StartedCapture> start(const CaptureItem& item, const CaptureSettings& settings,
                                       CaptureCallbacks callbacks) = 0;
};

// The desktop's screen capture.
std::shared_ptr<ScreenCapture> desktop_screen_capture();

}  // namespace pelko
