#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

namespace pelko {

// Owns one open file descriptor and closes it with itself.
class UniqueFd {
 public:
  UniqueFd() noexcept = default;
  explicit UniqueFd(int fd) noexcept : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const noexcept { return fd_; }
  bool valid() const noexcept { return fd_ >= 0; }
  // Closes it, if open, whatever the result.
  void reset() noexcept;
  // Closes it now; 0, or the errno of a close that failed, which can mean the data never
  // reached the disk.
  int close() noexcept;

 private:
  int fd_ = -1;
};

// Writes every byte, repeating short and interrupted writes; a socket whose peer has gone fails
// with EPIPE instead of raising SIGPIPE. Answers 0 or the failing write's errno; `written`, when
// given, gets the bytes that made it either way.
int write_all(int fd, std::string_view bytes, std::size_t* written = nullptr) noexcept;

// A pipe whose ends close on exec; 0 or the errno.
int make_pipe(UniqueFd& read_end, UniqueFd& write_end) noexcept;

}  // namespace pelko
