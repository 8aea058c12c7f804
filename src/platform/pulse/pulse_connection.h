#pragma once

#include <pulse/pulseaudio.h>

#include <memory>
#include <string>

#include "framework/result.h"

namespace pelko::pulse {

// A context on a threaded main loop: every callback runs on the loop's thread with the loop's
// lock held, and every call into the context is made with that lock held.
class Connection {
 public:
  static Result<std::shared_ptr<Connection>> open();
  ~Connection();

  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  pa_threaded_mainloop* loop() const { return loop_; }
  pa_context* context() const { return context_; }

  // Wakes a waiter; for callbacks.
  void signal() { pa_threaded_mainloop_signal(loop_, 0); }
  // Waits for a signal; call with the lock held.
  void wait() { pa_threaded_mainloop_wait(loop_); }
  // Waits for an operation to end and releases it; call with the lock held.
  void wait_for(pa_operation* operation);

  // The library's words for the context's last failure.
  std::string error_text() const { return pa_strerror(pa_context_errno(context_)); }

  class Lock {
   public:
    explicit Lock(const Connection& connection) : loop_(connection.loop_) { pa_threaded_mainloop_lock(loop_); }
    ~Lock() { pa_threaded_mainloop_unlock(loop_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    pa_threaded_mainloop* loop_;
  };

 private:
  Connection() = default;

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  bool running_ = false;
};

}  // namespace pelko::pulse
