#include "lib/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

#include "lib/unicode_text.h"

namespace pelko {

namespace fs = std::filesystem;

namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now: a close that fails can mean the data never reached the disk.
  bool close() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

Status usable(const fs::path& path) { return usable_path(path.native()); }

// A new, unused name beside the target; the leading dot keeps it out of every recording's names.
Result<std::pair<fs::path, int>> create_temporary_beside(const fs::path& target) {
  static std::atomic<unsigned> counter{0};
  fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path temporary = folder / (".pelko-write-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp");
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return std::pair{temporary, fd};
    if (errno != EEXIST) return fail(os_error_text(errno));
  }
  return fail(os_error_text(EEXIST));
}

}  // namespace

Status usable_path(std::string_view path) {
  // The system's calls stop at a NUL byte and would reach a different file.
  if (path.find('\0') != std::string_view::npos) return fail("path contains a NUL character");
  return {};
}

Status write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return fail(os_error_text(errno));
    }
    // Not for a regular file; anything else that stops taking bytes must not hold the loop.
    if (written == 0) return fail(os_error_text(EIO));
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

Result<std::uint64_t> file_size(const fs::path& path) {
  if (auto ok = usable(path); !ok) return fail(ok.error());
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return fail(os_error_text(errno));
  return static_cast<std::uint64_t>(info.st_size);
}

Result<std::string> read_file(const fs::path& path) {
  if (auto ok = usable(path); !ok) return fail(ok.error());
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return fail(os_error_text(errno));
  std::string bytes;
  char buffer[65536];
  for (;;) {
    ssize_t count = ::read(file.get(), buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) continue;
      return fail(os_error_text(errno));
    }
    if (count == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
}

Result<std::string> read_text_file(const fs::path& path) {
  auto bytes = read_file(path);
  if (bytes && !is_valid_utf8(*bytes)) return fail("file is not valid UTF-8 text");
  return bytes;
}

Status replace_file(const fs::path& path, std::string_view bytes) {
  if (auto ok = usable(path); !ok) return ok;
  auto created = create_temporary_beside(path);
  if (!created) return fail(created.error());
  auto [temporary, fd] = *created;
  FileDescriptor file(fd);
  auto give_up = [&](std::string text) -> Status {
    ::unlink(temporary.c_str());
    return fail(std::move(text));
  };
  // A file that was there keeps its permissions, as an overwrite in place would.
  struct stat old;
  if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) (void)::fchmod(file.get(), old.st_mode & 07777);
  if (auto written = write_all(file.get(), bytes); !written) return give_up(written.error());
  // On disk before the rename, or a crash could leave the target empty.
  if (::fsync(file.get()) != 0) return give_up(os_error_text(errno));
  if (!file.close()) return give_up(os_error_text(errno));
  if (::rename(temporary.c_str(), path.c_str()) != 0) return give_up(os_error_text(errno));
  return {};
}

Status copy_file_over(const fs::path& from, const fs::path& to) {
  if (auto ok = usable(from); !ok) return ok;
  if (auto ok = usable(to); !ok) return ok;
  FileDescriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return fail(os_error_text(errno));
  FileDescriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (out.get() < 0) return fail(os_error_text(errno));
  auto give_up = [&](std::string text) -> Status {
    ::unlink(to.c_str());
    return fail(std::move(text));
  };
  static constexpr std::size_t kChunkBytes = 1 << 20;
  std::string buffer(kChunkBytes, '\0');
  for (;;) {
    ssize_t count = ::read(in.get(), buffer.data(), buffer.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return give_up(os_error_text(errno));
    }
    if (count == 0) break;
    if (auto written = write_all(out.get(), std::string_view(buffer.data(), static_cast<std::size_t>(count))); !written) {
      return give_up(written.error());
    }
  }
  if (!out.close()) return give_up(os_error_text(errno));
  return {};
}

Status create_folder(const fs::path& folder) {
  if (auto ok = usable(folder); !ok) return ok;
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return fail(os_error_text(error.value()));
  return {};
}

}  // namespace pelko
