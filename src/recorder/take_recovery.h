#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pelko {

// What a start made of the takes that never stopped normally.
struct RecoveryReport {
  std::vector<std::string> recovered;  // ids now listed like any other take
  std::vector<std::string> failures;   // one line each, as written to standard error
};

// Repairs every take of the folder that a crash, a kill or a failed stop left with side files:
// the video is rebuilt from its packet index, the WAV sizes are set from what the files hold,
// and metadata is written from the take's note and its files, marked "recovered". A take that
// cannot be repaired is left as it is and reported on standard error. Side files of a take
// with no video, or of one that has its metadata, are removed.
RecoveryReport recover_takes(const std::filesystem::path& folder);

}  // namespace pelko
