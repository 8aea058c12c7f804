#include "platform/end_signal_watcher.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "platform/fd/unique_fd.h"

namespace pelko {

namespace {

// The handler may only write to a pipe: the watcher's thread does the rest.
std::atomic<int> signal_pipe{-1};

constexpr char kSignalled = 1;
constexpr char kLetGo = 2;

void on_signal(int) {
  int saved = errno;
  char byte = kSignalled;
  int fd = signal_pipe.load();
  if (fd >= 0) (void)!::write(fd, &byte, 1);
  errno = saved;
}

}  // namespace

struct EndSignalWatcher::Watch {
  UniqueFd read_end;
  UniqueFd write_end;
  struct sigaction old_term {};
  struct sigaction old_int {};
  struct sigaction old_hup {};
  std::thread thread;
};

EndSignalWatcher::EndSignalWatcher(std::function<void()> on_end) {
  auto watch = std::make_unique<Watch>();
  // Without a pipe the signals keep ending the process at once.
  if (make_pipe(watch->read_end, watch->write_end) != 0) return;
  signal_pipe.store(watch->write_end.get());
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGTERM, &action, &watch->old_term);
  ::sigaction(SIGINT, &action, &watch->old_int);
  // The end of the session that started the program.
  ::sigaction(SIGHUP, &action, &watch->old_hup);
  watch->thread = std::thread([fd = watch->read_end.get(), on_end = std::move(on_end)] {
    char byte = 0;
    while (::read(fd, &byte, 1) < 0 && errno == EINTR) {
    }
    if (byte == kSignalled) on_end();
  });
  watch_ = std::move(watch);
}

EndSignalWatcher::~EndSignalWatcher() {
  if (!watch_) return;
  ::sigaction(SIGTERM, &watch_->old_term, nullptr);
  ::sigaction(SIGINT, &watch_->old_int, nullptr);
  ::sigaction(SIGHUP, &watch_->old_hup, nullptr);
  signal_pipe.store(-1);
  char byte = kLetGo;
  (void)write_all(watch_->write_end.get(), std::string_view(&byte, 1));
  watch_->thread.join();
}

}  // namespace pelko
