#pragma once

// Fakes of what a recording runs on: the window system, the screen capture, the encoder, the
// tracker and the audio threads. The capture runs a real capture thread with a message loop, fed
// with frames by the test.

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/loop_thread.h"
#include "recorder/recorder.h"
#include "support/fake_window_system.h"

namespace pelko::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// What an encoder was given, kept after the encoder itself is gone.
struct EncoderLog {
  struct Frame {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;  // tightly packed BGRA
    std::chrono::nanoseconds time{0};
  };
  std::mutex mutex;
  VideoEncoderSettings settings;
  std::vector<Frame> frames;
  int finishes = 0;
  std::thread::id finished_on;
  std::optional<std::string> send_error;
  std::optional<std::string> finish_error;
};

class FakeEncoder : public VideoEncoder {
 public:
  explicit FakeEncoder(std::shared_ptr<EncoderLog> log) : log_(std::move(log)) {}
  Status send(const BgraFrame& frame, std::chrono::nanoseconds time) override {
    std::lock_guard lock(log_->mutex);
    if (log_->send_error) return fail(*log_->send_error);
    EncoderLog::Frame copy{frame.width, frame.height, {}, time};
    for (std::uint32_t row = 0; row < frame.height; ++row) {
      const std::uint8_t* start = frame.pixels + row * frame.stride;
      copy.pixels.insert(copy.pixels.end(), start, start + std::size_t{frame.width} * 4);
    }
    log_->frames.push_back(std::move(copy));
    return {};
  }
  Status finish() override {
    std::lock_guard lock(log_->mutex);
    ++log_->finishes;
    log_->finished_on = std::this_thread::get_id();
    if (log_->finish_error) return fail(*log_->finish_error);
    return {};
  }

 private:
  std::shared_ptr<EncoderLog> log_;
};

// A tightly packed BGRA picture of one colour.
struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;

  Picture(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> bgra) : width(w), height(h) {
    for (std::size_t i = 0; i < std::size_t{w} * h; ++i) pixels.insert(pixels.end(), bgra.begin(), bgra.end());
  }
  BgraFrame frame() const { return {pixels.data(), width, height, std::size_t{width} * 4}; }
};

// The screen capture: every start is an attempt, which succeeds unless told otherwise. A started
// capture's thread hands the frames the test delivers to the handler, and on a frame request the
// last picture again, as a screen that has not changed since shows it.
class FakeScreenCapture : public ScreenCapture {
 public:
  struct Attempt {
    CaptureItem item;
    CaptureSettings settings;
  };
  // Per attempt, in order: an error text to fail with, or nothing to succeed.
  std::deque<std::optional<std::string>> outcomes;
  // Per attempt, in order: whether a started capture's thread ends on its own at once.
  std::deque<bool> ends_at_once;
  std::vector<Attempt> attempts;
  std::atomic<int> quits{0};
  // False: a frame request gets nothing, as a window that is not shown gives no picture.
  std::atomic<bool> answers_frame_requests{true};
  std::atomic<int> frame_requests{0};

  Result<StartedCapture> start(const CaptureItem& item, const CaptureSettings& settings,
                               CaptureCallbacks callbacks) override {
    attempts.push_back({item, settings});
    std::optional<std::string> outcome;
    if (!outcomes.empty()) {
      outcome = outcomes.front();
      outcomes.pop_front();
    }
    bool end_at_once = false;
    if (!ends_at_once.empty()) {
      end_at_once = ends_at_once.front();
      ends_at_once.pop_front();
    }
    auto halt = std::make_shared<std::atomic<bool>>(false);
    auto inbox = std::make_shared<Inbox>();
    auto thread = LoopThread::spawn([=, this](LoopThread& self) -> Status {
      self.open_queue();
      if (outcome) return fail(*outcome);
      if (auto created = callbacks.create_handler(); !created) return fail("New handler error: " + created.error());
      self.report_started();
      if (end_at_once) return {};
      return run_loop(self, callbacks, *halt, *inbox);
    });
    if (!thread) return fail(thread.error());
    if (!(*thread)->wait_started()) {
      auto exit = (*thread)->join();
      return fail(exit.result ? std::string("ended") : exit.result.error());
    }
    latest_inbox_ = inbox;
    return StartedCapture{std::move(*thread), halt};
  }

  // Hands a frame to the latest capture's handler and waits until it was handled; false when the
  // capture no longer takes frames.
  bool deliver(const BgraFrame& image, std::chrono::nanoseconds timestamp) {
    auto inbox = latest_inbox_;
    if (!inbox) return false;
    std::unique_lock lock(inbox->mutex);
    if (inbox->closed) return false;
    std::uint64_t ticket = ++inbox->posted;
    inbox->frames.push_back({image, timestamp});
    inbox->changed.notify_all();
    inbox->changed.wait(lock, [&] { return inbox->handled >= ticket || inbox->closed; });
    return inbox->handled >= ticket;
  }

 private:
  struct Inbox {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<CapturedFrame> frames;
    std::uint64_t posted = 0;
    std::uint64_t handled = 0;
    bool closed = false;
  };

  Status run_loop(LoopThread& self, const CaptureCallbacks& callbacks, std::atomic<bool>& halt, Inbox& inbox) {
    auto close = [&] {
      std::lock_guard lock(inbox.mutex);
      inbox.closed = true;
      inbox.changed.notify_all();
    };
    // The last picture handed over, kept: the test's own may be gone by the time it is asked for.
    std::vector<std::uint8_t> last_pixels;
    std::optional<CapturedFrame> last;
    while (true) {
      pollfd fd{self.wake_fd(), POLLIN, 0};
      poll(&fd, 1, 1);
      if (self.quit_posted()) {
        ++quits;
        close();
        return {};
      }
      std::optional<CapturedFrame> frame;
      bool delivered = false;
      {
        std::lock_guard lock(inbox.mutex);
        if (!inbox.frames.empty()) {
          frame = inbox.frames.front();
          inbox.frames.pop_front();
          delivered = true;
        }
      }
      if (self.take_frame_request()) {
        ++frame_requests;
        if (!frame && last && answers_frame_requests) frame = last;
      }
      if (!frame || halt.load()) continue;
      if (delivered) {
        const BgraFrame& image = frame->image;
        last_pixels.assign(image.pixels, image.pixels + image.stride * image.height);
        last = CapturedFrame{{last_pixels.data(), image.width, image.height, image.stride}, frame->timestamp};
      }
      Status handled = callbacks.on_frame(*frame, halt);
      if (delivered) {
        std::lock_guard lock(inbox.mutex);
        ++inbox.handled;
        inbox.changed.notify_all();
      }
      if (!handled) {
        close();
        return fail("Frame handler error: " + handled.error());
      }
      if (halt.load()) {
        close();
        return {};
      }
    }
  }

  std::shared_ptr<Inbox> latest_inbox_;
};

// Threads that wait for their stop flag and then hand back what the test set.
struct FakeThreads {
  std::mutex mutex;
  MouseTrack track;
  bool tracker_panics = false;
  std::optional<std::string> tracker_start_error;
  std::vector<bool> tracker_keystrokes;
  std::map<std::string, AudioResult> audio_results;  // by file suffix; default: offset 12.5
  std::map<std::string, std::string> audio_start_errors;
  std::set<std::string> audio_panics;
  std::vector<AudioCaptureRequest> audio_requests;
  std::atomic<int> running{0};

  static std::string suffix_of(const fs::path& path) {
    std::string name = path.filename().string();
    return name.substr(name.find('.'));
  }
};

inline void wait_for(const std::atomic<bool>& stop) {
  while (!stop.load()) std::this_thread::sleep_for(1ms);
}

// A platform of fakes with its recordings folder at `folder`.
inline RecorderPlatform fake_platform(const fs::path& folder, std::shared_ptr<FakeWindowSystem> windows,
                                      std::shared_ptr<FakeScreenCapture> capture, std::shared_ptr<EncoderLog> encoder,
                                      std::shared_ptr<FakeThreads> threads) {
  RecorderPlatform platform;
  platform.recordings_folder = [folder]() -> Result<fs::path> { return folder; };
  platform.open_window_system = [windows]() -> Result<std::unique_ptr<WindowSystem>> {
    return std::make_unique<FakeWindowSystem>(*windows);
  };
  platform.capture = capture;
  platform.open_encoder = [encoder](const VideoEncoderSettings& settings) -> Result<std::unique_ptr<VideoEncoder>> {
    {
      std::lock_guard lock(encoder->mutex);
      encoder->settings = settings;
    }
    // The real encoder creates the file when it opens.
    std::ofstream(settings.output) << "video";
    return std::make_unique<FakeEncoder>(encoder);
  };
  platform.start_tracker = [threads](std::chrono::steady_clock::time_point, StopFlag stop,
                                     bool keystrokes) -> Result<std::future<MouseTrack>> {
    std::lock_guard lock(threads->mutex);
    if (threads->tracker_start_error) return fail(*threads->tracker_start_error);
    threads->tracker_keystrokes.push_back(keystrokes);
    ++threads->running;
    return std::async(std::launch::async, [threads, stop] {
      wait_for(*stop);
      --threads->running;
      std::lock_guard lock(threads->mutex);
      if (threads->tracker_panics) throw std::runtime_error("tracker failed");
      return threads->track;
    });
  };
  platform.start_audio = [threads](AudioCaptureRequest request) -> Result<std::future<AudioResult>> {
    std::lock_guard lock(threads->mutex);
    std::string suffix = FakeThreads::suffix_of(request.output_path);
    if (auto it = threads->audio_start_errors.find(suffix); it != threads->audio_start_errors.end()) {
      return fail(it->second);
    }
    threads->audio_requests.push_back(request);
    std::ofstream(request.output_path) << "wav";
    ++threads->running;
    return std::async(std::launch::async, [threads, request, suffix]() -> AudioResult {
      wait_for(*request.stop);
      --threads->running;
      std::lock_guard lock(threads->mutex);
      if (threads->audio_panics.contains(suffix)) throw std::runtime_error("audio failed");
      auto it = threads->audio_results.find(suffix);
      if (it == threads->audio_results.end()) return 12.5;
      return it->second;
    });
  };
  return platform;
}

}  // namespace pelko::test
