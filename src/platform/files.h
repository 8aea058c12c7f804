#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/result.h"
#include "platform/fd/unique_fd.h"

namespace pelko {

// Files opened so that a name cannot lead elsewhere and a special file cannot hold the caller:
// devices, FIFOs and sockets are refused before anything is read from them, links inside a
// folder are never followed, and a file is read no further than the size it had when opened.
// Failures are the system's text with " (os error N)", or one of these.
inline constexpr std::string_view kNotRegularFileText = "not a regular file";
inline constexpr std::string_view kSymbolicLinkText = "the file is a symbolic link";

// Refuses a path with a NUL byte, where the system's calls would stop and reach another file.
Status usable_path(std::string_view path);

class OutputFile;

// A regular file open for reading.
class InputFile {
 public:
  // A path the user picked: links on the way are followed.
  static Result<InputFile> open(const std::filesystem::path& path);

  // The size when it was opened: as far as it is ever read.
  std::uint64_t size_bytes() const { return size_bytes_; }
  // The rest of it, up to that size.
  Result<std::string> read_rest();
  // Appends the rest, up to that size, to `to`.
  Status copy_rest(OutputFile& to);
  // Up to `most` bytes from where it stands; fewer only at its end.
  Result<std::string> read_up_to(std::size_t most);

 private:
  friend class Folder;
  static Result<InputFile> adopt(UniqueFd fd);
  InputFile(UniqueFd fd, std::uint64_t size_bytes) : fd_(std::move(fd)), size_bytes_(size_bytes) {}
  Result<std::size_t> read_some(char* into, std::size_t most);

  UniqueFd fd_;
  std::uint64_t size_bytes_ = 0;
  std::uint64_t read_bytes_ = 0;
};

// A file open for writing without a buffer of ours: each write goes straight to the system.
class OutputFile {
 public:
  enum class Create {
    // Created or truncated, links followed: a path the user chose.
    replace,
    // Created or truncated; a link or a special file at the path is refused: files the program
    // names itself.
    replace_regular,
    // An existing regular file, kept as it is; a link or a special file is refused.
    update_regular,
    // Created or kept, written at its end; a link or a special file is refused.
    append_regular,
  };
  static Result<OutputFile> create(const std::filesystem::path& path, Create how, unsigned permissions = 0666);

  // Appends every byte; on failure `written`, when given, gets the bytes that made it.
  Status write_all(std::string_view bytes, std::size_t* written = nullptr);
  // Writes at an offset without moving the file's position.
  Status write_at(std::uint64_t offset, std::string_view bytes);
  // Cuts the file to `size` bytes.
  Status truncate(std::uint64_t size);
  Status sync();
  Status set_permissions(unsigned permissions);
  // Takes the file's exclusive lock without waiting, held until it is closed: how a writer shows
  // it is alive to another process, another PID namespace or another host sharing the folder.
  Status lock();
  // Closes it now, reporting a close that failed; it is closed with its owner otherwise.
  Status close();
  bool is_open() const { return fd_.valid(); }

 private:
  friend class Folder;
  explicit OutputFile(UniqueFd fd) : fd_(std::move(fd)) {}
  UniqueFd fd_;
};

// An open folder whose files are addressed by bare name; the last step of a name is never a
// link followed, so a link planted in the folder cannot lead out of it. A link to the folder
// itself is followed when it is opened.
class Folder {
 public:
  static Result<Folder> open(const std::filesystem::path& path);

  const std::filesystem::path& path() const { return path_; }

  enum class Kind { regular, directory, link, other };
  struct Entry {
    Kind kind;
    std::uint64_t size_bytes;
    unsigned permissions = 0;
  };
  // What the name is, without following a link; nullopt when it names nothing readable.
  std::optional<Entry> entry(std::string_view name) const;

  // A regular file of the folder; a link fails with kSymbolicLinkText.
  Result<InputFile> open_input(std::string_view name) const;
  // A new file of the folder; nullopt when the name is taken (by anything, a link included).
  Result<std::optional<OutputFile>> create_new(std::string_view name, unsigned permissions = 0666) const;
  // Replaces the file's content in one step: the bytes go to a temporary file of the folder,
  // which is then renamed over the name, so a failed write leaves the old content whole. A
  // link at the name fails with kSymbolicLinkText; a file that was there keeps its permissions.
  Status replace(std::string_view name, std::string_view bytes) const;
  Status remove(std::string_view name) const;
  // Removes a regular file unless its writer holds its lock (OutputFile::lock).
  enum class Removed { removed, in_use, absent };
  Result<Removed> remove_unless_locked(std::string_view name) const;
  // Puts the folder's entries (a rename) on disk.
  Status sync() const;
  // Renames one of its files over another in one step (the system's rename).
  Status rename(std::string_view from, std::string_view to) const;
  // The names of its entries in the order the system lists them; nothing when it cannot.
  std::vector<std::string> names() const;

  // Removes the temporary files of replace() that processes no longer running left behind.
  void remove_abandoned_temporaries() const;

 private:
  Folder(UniqueFd fd, std::filesystem::path path) : fd_(std::move(fd)), path_(std::move(path)) {}
  UniqueFd fd_;
  std::filesystem::path path_;
};

// The number in a name of the form prefix, decimal digits, suffix; nullopt for any other name.
std::optional<int> process_id_in(std::string_view name, std::string_view prefix, std::string_view suffix);

int current_process_id();
// False only when no process of that id exists any more.
bool process_is_running(int process_id);

}  // namespace pelko
