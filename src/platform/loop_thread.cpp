#include "platform/loop_thread.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>
#include <utility>

namespace pelko {

LoopThread::LoopThread() : wake_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

Result<std::unique_ptr<LoopThread>> LoopThread::spawn(Body body) {
  std::unique_ptr<LoopThread> thread(new LoopThread());
  if (thread->wake_fd_ < 0) return fail(os_error_text(errno));
  try {
    thread->thread_ = std::thread([self = thread.get(), body = std::move(body)] { self->run(body); });
  } catch (const std::system_error& error) {
    return fail(os_error_text(error.code().value()));
  }
  return thread;
}

LoopThread::~LoopThread() {
  if (thread_.joinable()) {
    (void)post_quit();
    thread_.join();
  }
  if (wake_fd_ >= 0) close(wake_fd_);
}

void LoopThread::run(const Body& body) {
  CaptureThreadExit exit;
  try {
    exit.result = body(*this);
  } catch (...) {
    exit.panicked = true;
  }
  std::lock_guard lock(mutex_);
  exit_ = std::move(exit);
  queue_open_ = false;
  ended_ = true;
  changed_.notify_all();
}

void LoopThread::open_queue() {
  std::lock_guard lock(mutex_);
  queue_open_ = true;
}

void LoopThread::report_started() {
  std::lock_guard lock(mutex_);
  started_ = true;
  changed_.notify_all();
}

bool LoopThread::quit_posted() {
  std::uint64_t count = 0;
  while (read(wake_fd_, &count, sizeof count) > 0) {
  }
  std::lock_guard lock(mutex_);
  return quit_;
}

bool LoopThread::wait_started() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return started_ || ended_.load(); });
  return started_;
}

bool LoopThread::take_frame_request() {
  std::lock_guard lock(mutex_);
  return std::exchange(frame_requested_, false);
}

bool LoopThread::wait_ended_until(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  return changed_.wait_until(lock, deadline, [&] { return ended_.load(); });
}

void LoopThread::request_frame() {
  std::lock_guard lock(mutex_);
  frame_requested_ = true;
  std::uint64_t one = 1;
  // A full counter already wakes the thread.
  (void)!write(wake_fd_, &one, sizeof one);
}

PostResult LoopThread::post_quit() {
  std::lock_guard lock(mutex_);
  if (!queue_open_) return PostResult::no_queue_yet;
  quit_ = true;
  std::uint64_t one = 1;
  if (write(wake_fd_, &one, sizeof one) != sizeof one && errno != EAGAIN) return PostResult::failed;
  return PostResult::posted;
}

CaptureThreadExit LoopThread::join() {
  if (thread_.joinable()) thread_.join();
  return exit_;
}

}  // namespace pelko
