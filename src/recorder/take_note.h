#pragma once

#include <filesystem>
#include <memory>
#include <mutex>

#include "framework/json.h"
#include "framework/result.h"
#include "platform/files.h"

namespace pelko {

// Side files of a running take, beside its video: the video's packet index and this note. Both
// go once the take has stopped normally; a start that finds them repairs the take.
inline constexpr std::string_view kVideoIndexSuffix = ".mp4.index";
inline constexpr std::string_view kTakeNoteSuffix = ".take";

// What a running take has learnt so far, one JSON object a line: its facts at the start, then
// each time as it becomes known (the first frame, each sound's first sample, pauses). A take the
// program never stopped gets its metadata from it.
class TakeNote {
 public:
  static Result<std::shared_ptr<TakeNote>> create(const std::filesystem::path& path, const ordered_json& facts);

  // Appends the line in one write; a failure only costs a crashed take this fact.
  void add(const ordered_json& line);

  const std::filesystem::path& path() const { return path_; }

 private:
  TakeNote(std::filesystem::path path, OutputFile file) : path_(std::move(path)), file_(std::move(file)) {}

  std::filesystem::path path_;
  std::mutex mutex_;
  OutputFile file_;
};

}  // namespace pelko
