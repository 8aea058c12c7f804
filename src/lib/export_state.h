#pragma once

#include <optional>
#include <string_view>

#include "framework/guarded.h"
#include "framework/result.h"

namespace pelko {

// A file open for writing without a buffer of ours: each write goes straight to the system, so
// closing it needs no flush. Closed with its owner.
class ExportFile {
 public:
  explicit ExportFile(int fd) noexcept : fd_(fd) {}
  ExportFile(ExportFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  ExportFile& operator=(ExportFile&&) = delete;
  ExportFile(const ExportFile&) = delete;
  ExportFile& operator=(const ExportFile&) = delete;
  ~ExportFile();

  // Appends every byte, repeating short and interrupted writes; the system's text on failure,
  // with the bytes written before it left in the file.
  Status write_all(std::string_view bytes);

 private:
  int fd_;
};

// The export sink's open output file, if any.
struct ExportState {
  Guarded<std::optional<ExportFile>> file;
};

}  // namespace pelko
