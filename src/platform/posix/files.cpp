#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

namespace pelko {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTemporaryPrefix = ".pelko-write-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::size_t kChunkBytes = 1 << 20;

// A folder's file is one step: a name with a slash would walk out of it.
Status usable_name(std::string_view name) {
  if (auto ok = usable_path(name); !ok) return ok;
  if (name.empty() || name.find('/') != std::string_view::npos) return fail(os_error_text(EINVAL));
  return {};
}

Status refuse_unless_regular(const struct stat& info) {
  // What reading a folder would have answered.
  if (S_ISDIR(info.st_mode)) return fail(os_error_text(EISDIR));
  if (S_ISLNK(info.st_mode)) return fail(std::string(kSymbolicLinkText));
  if (!S_ISREG(info.st_mode)) return fail(std::string(kNotRegularFileText));
  return {};
}

// Digits at the front of `text`, taken off it; nullopt when there are none or too many.
std::optional<int> take_number(std::string_view& text) {
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (digits == 0 || digits > 9) return std::nullopt;
  int value = 0;
  for (char c : text.substr(0, digits)) value = value * 10 + (c - '0');
  text.remove_prefix(digits);
  return value;
}

// The writing process of a temporary file of replace(): ".pelko-write-PID-N.tmp".
std::optional<int> temporary_writer(std::string_view name) {
  if (!name.starts_with(kTemporaryPrefix)) return std::nullopt;
  name.remove_prefix(kTemporaryPrefix.size());
  auto process = take_number(name);
  if (!process || !name.starts_with('-')) return std::nullopt;
  name.remove_prefix(1);
  if (!take_number(name) || name != kTemporarySuffix) return std::nullopt;
  return process;
}

}  // namespace

Status usable_path(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return fail("path contains a NUL character");
  return {};
}

Result<InputFile> InputFile::open(const fs::path& path) {
  if (auto ok = usable_path(path.native()); !ok) return fail(ok.error());
  // Looked at before it is opened: opening a device can have effects of its own.
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return fail(os_error_text(errno));
  if (auto regular = refuse_unless_regular(info); !regular) return fail(regular.error());
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) return fail(os_error_text(errno));
  return adopt(std::move(fd));
}

// Checked again on the open file: the name may have been swapped since.
Result<InputFile> InputFile::adopt(UniqueFd fd) {
  struct stat info;
  if (::fstat(fd.get(), &info) != 0) return fail(os_error_text(errno));
  if (auto regular = refuse_unless_regular(info); !regular) return fail(regular.error());
  return InputFile(std::move(fd), static_cast<std::uint64_t>(info.st_size));
}

Result<std::size_t> InputFile::read_some(char* into, std::size_t most) {
  std::uint64_t left = size_bytes_ - read_bytes_;
  std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, most));
  if (want == 0) return 0;
  for (;;) {
    ssize_t count = ::read(fd_.get(), into, want);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return fail(os_error_text(errno));
    read_bytes_ += static_cast<std::uint64_t>(count);
    return static_cast<std::size_t>(count);
  }
}

Result<std::string> InputFile::read_rest() {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(size_bytes_ - read_bytes_, 64 * kChunkBytes)));
  std::string chunk(std::min<std::uint64_t>(size_bytes_ - read_bytes_, kChunkBytes), '\0');
  for (;;) {
    auto count = read_some(chunk.data(), chunk.size());
    if (!count) return fail(count.error());
    // A file that shrank ends early; one that grew ends at the size it had.
    if (*count == 0) return bytes;
    bytes.append(chunk.data(), *count);
  }
}

Result<std::string> InputFile::read_up_to(std::size_t most) {
  std::string bytes(static_cast<std::size_t>(std::min<std::uint64_t>(size_bytes_ - read_bytes_, most)), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    auto count = read_some(bytes.data() + got, bytes.size() - got);
    if (!count) return fail(count.error());
    if (*count == 0) break;
    got += *count;
  }
  bytes.resize(got);
  return bytes;
}

Status InputFile::copy_rest(OutputFile& to) {
  std::string chunk(std::min<std::uint64_t>(size_bytes_ - read_bytes_, kChunkBytes), '\0');
  for (;;) {
    auto count = read_some(chunk.data(), chunk.size());
    if (!count) return fail(count.error());
    if (*count == 0) return {};
    if (auto written = to.write_all(std::string_view(chunk.data(), *count)); !written) return written;
  }
}

Result<OutputFile> OutputFile::create(const fs::path& path, Create how, unsigned permissions) {
  if (auto ok = usable_path(path.native()); !ok) return fail(ok.error());
  // Never waits for a reader of a FIFO: without one the open fails, with one it is refused or,
  // when the user chose it, written as usual.
  bool regular_only = how != Create::replace;
  int flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  if (how == Create::replace || how == Create::replace_regular) flags |= O_CREAT | O_TRUNC;
  if (how == Create::append_regular) flags |= O_CREAT | O_APPEND;
  if (regular_only) flags |= O_NOFOLLOW;
  UniqueFd fd(::open(path.c_str(), flags, permissions));
  if (!fd.valid() && errno == ELOOP && regular_only) return fail(std::string(kSymbolicLinkText));
  if (!fd.valid()) return fail(os_error_text(errno));
  if (regular_only) {
    struct stat info;
    if (::fstat(fd.get(), &info) != 0) return fail(os_error_text(errno));
    if (auto regular = refuse_unless_regular(info); !regular) return fail(regular.error());
  }
  int status = ::fcntl(fd.get(), F_GETFL);
  if (status < 0 || ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK) != 0) return fail(os_error_text(errno));
  return OutputFile(std::move(fd));
}

Status OutputFile::write_all(std::string_view bytes, std::size_t* written) {
  if (int error = pelko::write_all(fd_.get(), bytes, written); error != 0) return fail(os_error_text(error));
  return {};
}

Status OutputFile::write_at(std::uint64_t offset, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t count = ::pwrite(fd_.get(), bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return fail(os_error_text(errno));
    if (count == 0) return fail(os_error_text(EIO));
    bytes.remove_prefix(static_cast<std::size_t>(count));
    offset += static_cast<std::uint64_t>(count);
  }
  return {};
}

Status OutputFile::truncate(std::uint64_t size) {
  while (::ftruncate(fd_.get(), static_cast<off_t>(size)) != 0) {
    if (errno != EINTR) return fail(os_error_text(errno));
  }
  return {};
}

Status OutputFile::sync() {
  if (::fsync(fd_.get()) != 0) return fail(os_error_text(errno));
  return {};
}

Status OutputFile::set_permissions(unsigned permissions) {
  if (::fchmod(fd_.get(), permissions) != 0) return fail(os_error_text(errno));
  return {};
}

Status OutputFile::lock() {
  while (::flock(fd_.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EINTR) return fail(os_error_text(errno));
  }
  return {};
}

Status OutputFile::close() {
  if (int error = fd_.close(); error != 0) return fail(os_error_text(error));
  return {};
}

Result<Folder> Folder::open(const fs::path& path) {
  if (auto ok = usable_path(path.native()); !ok) return fail(ok.error());
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return fail(os_error_text(errno));
  return Folder(std::move(fd), path);
}

std::optional<Folder::Entry> Folder::entry(std::string_view name) const {
  std::string text(name);
  struct stat info;
  if (!usable_name(name) || ::fstatat(fd_.get(), text.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  Kind kind = S_ISREG(info.st_mode)   ? Kind::regular
              : S_ISDIR(info.st_mode) ? Kind::directory
              : S_ISLNK(info.st_mode) ? Kind::link
                                      : Kind::other;
  return Entry{kind, static_cast<std::uint64_t>(info.st_size), static_cast<unsigned>(info.st_mode & 07777)};
}

Result<InputFile> Folder::open_input(std::string_view name) const {
  if (auto ok = usable_name(name); !ok) return fail(ok.error());
  std::string text(name);
  struct stat info;
  if (::fstatat(fd_.get(), text.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return fail(os_error_text(errno));
  if (auto regular = refuse_unless_regular(info); !regular) return fail(regular.error());
  UniqueFd fd(::openat(fd_.get(), text.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid() && errno == ELOOP) return fail(std::string(kSymbolicLinkText));
  if (!fd.valid()) return fail(os_error_text(errno));
  return InputFile::adopt(std::move(fd));
}

Result<std::optional<OutputFile>> Folder::create_new(std::string_view name, unsigned permissions) const {
  if (auto ok = usable_name(name); !ok) return fail(ok.error());
  std::string text(name);
  UniqueFd fd(::openat(fd_.get(), text.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permissions));
  if (!fd.valid() && errno == EEXIST) return std::optional<OutputFile>();
  if (!fd.valid()) return fail(os_error_text(errno));
  return std::optional<OutputFile>(OutputFile(std::move(fd)));
}

Status Folder::replace(std::string_view name, std::string_view bytes) const {
  if (auto ok = usable_name(name); !ok) return ok;
  std::string target(name);
  struct stat old;
  bool had_file = ::fstatat(fd_.get(), target.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (had_file && S_ISLNK(old.st_mode)) return fail(std::string(kSymbolicLinkText));

  // A new, unused name; the leading dot keeps it out of every recording's names.
  static std::atomic<unsigned> counter{0};
  std::optional<OutputFile> file;
  std::string temporary;
  for (int attempt = 0; attempt < 100 && !file; ++attempt) {
    temporary = std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-" + std::to_string(counter++) +
                std::string(kTemporarySuffix);
    auto created = create_new(temporary);
    if (!created) return fail(created.error());
    file = std::move(*created);
  }
  if (!file) return fail(os_error_text(EEXIST));
  auto give_up = [&](std::string text) -> Status {
    (void)::unlinkat(fd_.get(), temporary.c_str(), 0);
    return fail(std::move(text));
  };
  // As an overwrite in place would.
  if (had_file && S_ISREG(old.st_mode)) (void)::fchmod(file->fd_.get(), old.st_mode & 07777);
  if (auto written = file->write_all(bytes); !written) return give_up(written.error());
  // On disk before the rename, or a crash could leave the target empty.
  if (auto synced = file->sync(); !synced) return give_up(synced.error());
  if (auto closed = file->close(); !closed) return give_up(closed.error());
  if (::renameat(fd_.get(), temporary.c_str(), fd_.get(), target.c_str()) != 0) return give_up(os_error_text(errno));
  return {};
}

Status Folder::remove(std::string_view name) const {
  if (auto ok = usable_name(name); !ok) return ok;
  std::string text(name);
  if (::unlinkat(fd_.get(), text.c_str(), 0) != 0) return fail(os_error_text(errno));
  return {};
}

Result<Folder::Removed> Folder::remove_unless_locked(std::string_view name) const {
  if (auto ok = usable_name(name); !ok) return fail(ok.error());
  std::string text(name);
  // Read-write where it can: a lock over NFS is a write lock, which a read-only file cannot take.
  int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  UniqueFd fd(::openat(fd_.get(), text.c_str(), flags | O_RDWR));
  if (!fd.valid() && errno == EACCES) fd = UniqueFd(::openat(fd_.get(), text.c_str(), flags | O_RDONLY));
  if (!fd.valid() && errno == ENOENT) return Removed::absent;
  if (!fd.valid() && errno == ELOOP) return fail(std::string(kSymbolicLinkText));
  if (!fd.valid()) return fail(os_error_text(errno));
  struct stat held;
  if (::fstat(fd.get(), &held) != 0) return fail(os_error_text(errno));
  if (auto regular = refuse_unless_regular(held); !regular) return fail(regular.error());
  while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return Removed::in_use;
    if (errno != EINTR) return fail(os_error_text(errno));
  }
  // The name may have been renamed over meanwhile: only the file we hold goes.
  struct stat named;
  if (::fstatat(fd_.get(), text.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) return Removed::absent;
  if (named.st_dev != held.st_dev || named.st_ino != held.st_ino) return Removed::in_use;
  if (::unlinkat(fd_.get(), text.c_str(), 0) != 0) return fail(os_error_text(errno));
  return Removed::removed;
}

Status Folder::sync() const {
  if (::fsync(fd_.get()) != 0) return fail(os_error_text(errno));
  return {};
}

Status Folder::rename(std::string_view from, std::string_view to) const {
  if (auto ok = usable_name(from); !ok) return ok;
  if (auto ok = usable_name(to); !ok) return ok;
  std::string source(from);
  std::string target(to);
  if (::renameat(fd_.get(), source.c_str(), fd_.get(), target.c_str()) != 0) return fail(os_error_text(errno));
  return {};
}

std::vector<std::string> Folder::names() const {
  std::vector<std::string> names;
  // The listing takes a descriptor of its own, so the folder's stays open and in place.
  int listing_fd = ::openat(fd_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing_fd < 0) return names;
  DIR* listing = ::fdopendir(listing_fd);
  if (listing == nullptr) {
    ::close(listing_fd);
    return names;
  }
  while (dirent* entry = ::readdir(listing)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(listing);
  return names;
}

void Folder::remove_abandoned_temporaries() const {
  for (const auto& name : names()) {
    auto writer = temporary_writer(name);
    if (writer && *writer != current_process_id() && !process_is_running(*writer)) (void)remove(name);
  }
}

std::optional<int> process_id_in(std::string_view name, std::string_view prefix, std::string_view suffix) {
  if (!name.starts_with(prefix)) return std::nullopt;
  name.remove_prefix(prefix.size());
  auto process = take_number(name);
  if (!process || name != suffix) return std::nullopt;
  return process;
}

int current_process_id() { return static_cast<int>(::getpid()); }

bool process_is_running(int process_id) {
  if (process_id <= 0) return false;
  // EPERM: it runs, as someone else.
  return ::kill(static_cast<pid_t>(process_id), 0) == 0 || errno != ESRCH;
}

}  // namespace pelko
