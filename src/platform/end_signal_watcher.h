#pragma once

#include <functional>
#include <memory>

namespace pelko {

// While it lives, a request to end the process (SIGTERM, SIGINT, SIGHUP) runs `on_end` once on a thread
// of its own instead of ending the process at once, so the program can end as quit_app does.
// One at a time; the signals' former handling is back when it goes.
class EndSignalWatcher {
 public:
  explicit EndSignalWatcher(std::function<void()> on_end);
  EndSignalWatcher(const EndSignalWatcher&) = delete;
  EndSignalWatcher& operator=(const EndSignalWatcher&) = delete;
  ~EndSignalWatcher();

 private:
  struct Watch;
  std::unique_ptr<Watch> watch_;
};

}  // namespace pelko
