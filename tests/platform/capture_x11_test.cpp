// The X11 screen capture's frames kept past the frame handler's call, on the X server of
// scripts/desktop-session: a kept frame is never grabbed into, and a handler that keeps them all
// holds the capture back, without more memory, until it lets go.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/capture.h"
#include "platform/display.h"
// X11 test clients: Xlib's macros come after the program's headers.
#include "recorder/media_probe.h"
#include "support/x11_client.h"
// Our result type, not Xlib's int.
#undef Status

namespace pelko {
namespace {

using namespace std::chrono_literals;

// Frames of a monitor capture, the holds of the newest `keep` kept beside a copy of their pixels
// as they were delivered.
class KeepingCapture {
 public:
  explicit KeepingCapture(std::size_t keep) : keep_(keep) {}

  ~KeepingCapture() { stop(); }

  Status start(std::chrono::nanoseconds interval) {
    auto system = open_window_system();
    if (!system) return fail(system.error());
    auto monitors = (*system)->monitors();
    if (!monitors || monitors->empty()) return fail("no monitor");
    CaptureSettings settings;
    settings.min_update_interval = interval;
    CaptureCallbacks callbacks;
    callbacks.create_handler = [] { return Status{}; };
    callbacks.on_frame = [this](const CapturedFrame& frame, std::atomic<bool>&) -> Status {
      std::lock_guard lock(mutex_);
      ++delivered_;
      if (keep_ == 0) return {};
      const BgraFrame& image = frame.image;
      std::vector<std::uint8_t> copy(std::size_t{image.width} * 4 * image.height);
      for (std::uint32_t y = 0; y < image.height; ++y) {
        std::copy_n(image.pixels + y * image.stride, std::size_t{image.width} * 4, copy.data() + y * image.width * 4);
      }
      kept_.push_back({image, std::move(copy)});
      if (kept_.size() > keep_) kept_.pop_front();
      return {};
    };
    auto started =
        desktop_screen_capture()->start(CaptureItem::of_monitor(monitors->front()), settings, std::move(callbacks));
    if (!started) return fail(started.error());
    capture_ = std::move(*started);
    return {};
  }

  void stop() {
    if (!capture_.thread) return;
    (void)capture_.thread->post_quit();
    (void)capture_.thread->join();
    capture_.thread.reset();
  }

  int delivered() {
    std::lock_guard lock(mutex_);
    return delivered_;
  }

  // How many kept frames no longer show what they showed when delivered, and how many differ
  // from the one kept before them.
  std::pair<int, int> changed_and_distinct() {
    std::lock_guard lock(mutex_);
    int changed = 0;
    int distinct = 0;
    for (std::size_t i = 0; i < kept_.size(); ++i) {
      const Kept& kept = kept_[i];
      std::vector<std::uint8_t> now(kept.copy.size());
      for (std::uint32_t y = 0; y < kept.frame.height; ++y) {
        std::copy_n(kept.frame.pixels + y * kept.frame.stride, std::size_t{kept.frame.width} * 4,
                    now.data() + y * kept.frame.width * 4);
      }
      if (now != kept.copy) ++changed;
      if (i > 0 && kept.copy != kept_[i - 1].copy) ++distinct;
    }
    return {changed, distinct};
  }

  void let_go() {
    std::lock_guard lock(mutex_);
    kept_.clear();
    keep_ = 0;
  }

 private:
  struct Kept {
    BgraFrame frame;
    std::vector<std::uint8_t> copy;
  };
  std::mutex mutex_;
  std::size_t keep_;
  std::deque<Kept> kept_;
  int delivered_ = 0;
  StartedCapture capture_;
};

class CaptureOnDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display (run inside scripts/desktop-session)";
  }
};

TEST_F(CaptureOnDesktop, FramesKeptByTheHandlerKeepTheirPicturesWhileLaterOnesAreTaken) {
  test::PaintedWindow animation({.x = 100, .y = 100, .width = 300, .height = 200, .animated = true});
  KeepingCapture capture(3);
  ASSERT_TRUE(capture.start(20ms));
  ASSERT_TRUE(test::wait_until([&] { return capture.delivered() >= 20; }, 10s));
  capture.stop();
  auto [changed, distinct] = capture.changed_and_distinct();
  EXPECT_EQ(changed, 0);
  // The screen moved between the kept frames, so a grab into a kept one would have shown.
  EXPECT_GE(distinct, 1);
}

TEST_F(CaptureOnDesktop, AHandlerThatKeepsEveryFrameHoldsTheCaptureBackUntilItLetsGo) {
  test::PaintedWindow animation({.x = 100, .y = 100, .width = 300, .height = 200, .animated = true});
  KeepingCapture capture(1000);
  ASSERT_TRUE(capture.start(10ms));
  ASSERT_TRUE(test::wait_until([&] { return capture.delivered() >= 1; }, 10s));
  // A few frames, then none while every image is held: a handful, not one for each 10 ms.
  int held = capture.delivered();
  EXPECT_TRUE(test::wait_until(
      [&] {
        int before = capture.delivered();
        std::this_thread::sleep_for(300ms);
        held = capture.delivered();
        return held == before;
      },
      10s));
  EXPECT_GE(held, 2);
  EXPECT_LE(held, 8);
  capture.let_go();
  EXPECT_TRUE(test::wait_until([&] { return capture.delivered() >= held + 10; }, 10s));
}

}  // namespace
}  // namespace pelko
