#include "platform/fd/unique_fd.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace pelko {

void UniqueFd::reset() noexcept {
  if (fd_ >= 0) (void)::close(std::exchange(fd_, -1));
}

int UniqueFd::close() noexcept {
  if (fd_ < 0) return 0;
  // Linux frees the descriptor even when close fails, so it is never retried.
  return ::close(std::exchange(fd_, -1)) == 0 ? 0 : errno;
}

int write_all(int fd, std::string_view bytes, std::size_t* written) noexcept {
  std::size_t done = 0;
  bool socket = true;
  int error = 0;
  while (done < bytes.size()) {
    const char* from = bytes.data() + done;
    std::size_t size = bytes.size() - done;
    ssize_t count = socket ? ::send(fd, from, size, MSG_NOSIGNAL) : ::write(fd, from, size);
    if (count < 0 && socket && errno == ENOTSOCK) {
      socket = false;
      continue;
    }
    if (count < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    // Not for a regular file; anything else that stops taking bytes must not hold its caller.
    if (count == 0) {
      error = EIO;
      break;
    }
    done += static_cast<std::size_t>(count);
  }
  if (written != nullptr) *written = done;
  return error;
}

int make_pipe(UniqueFd& read_end, UniqueFd& write_end) noexcept {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return errno;
  read_end = UniqueFd(ends[0]);
  write_end = UniqueFd(ends[1]);
  return 0;
}

}  // namespace pelko
