#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/capture.h"

namespace pelko {

// A capture thread with a message queue of its own. The body waits on `wake_fd()` beside its
// other event sources and leaves its loop once `quit_posted()` says so; what it returns is the
// capture's result.
class LoopThread final : public CaptureThread {
 public:
  using Body = std::function<Status(LoopThread& self)>;

  // Fails with the system's text when the thread cannot be created.
  static Result<std::unique_ptr<LoopThread>> spawn(Body body);
  // A thread never joined is told to quit and joined here.
  ~LoopThread() override;
  LoopThread(const LoopThread&) = delete;
  LoopThread& operator=(const LoopThread&) = delete;

  // On the thread: posts are accepted from now on.
  void open_queue();
  // On the thread: the capture runs; wakes `wait_started`.
  void report_started();
  // Readable while a message waits.
  int wake_fd() const { return wake_fd_; }
  // On the thread: clears the wake-up; true once a quit message has arrived.
  bool quit_posted();
  // On the thread: whether a picture was asked for since the last call.
  bool take_frame_request();

  // By the starter: true once the body reported the start, false when it ended first.
  bool wait_started();

  bool has_ended() const override { return ended_.load(); }
  bool wait_ended_until(std::chrono::steady_clock::time_point deadline) override;
  PostResult post_quit() override;
  void request_frame() override;
  CaptureThreadExit join() override;

 private:
  LoopThread();
  void run(const Body& body);

  std::mutex mutex_;
  std::condition_variable changed_;
  bool queue_open_ = false;
  bool started_ = false;
  bool quit_ = false;
  bool frame_requested_ = false;
  std::atomic<bool> ended_{false};
  int wake_fd_ = -1;
  CaptureThreadExit exit_;
  std::thread thread_;
};

}  // namespace pelko
