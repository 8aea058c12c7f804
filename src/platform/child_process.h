#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/result.h"

namespace pelko {

// A program the program starts itself: no shell, its arguments exactly as given, and a pair of
// pipes on its descriptors 3 (it reads what we send) and 4 (we read what it writes), the way a
// browser takes its DevTools pipe. It inherits no other descriptor of ours; its standard input
// and output go nowhere, its standard error to a log file when one is given.
class ChildProcess {
 public:
  virtual ~ChildProcess() = default;
  virtual int process_id() const = 0;
  // Writes every byte to its descriptor 3; fails once it has closed it.
  virtual Status send(std::string_view bytes) = 0;
  // What it wrote to its descriptor 4 since the last call, waiting for some; empty once it has
  // closed it (it ended). May be called from one thread while another sends.
  virtual Result<std::string> receive() = 0;
  // Ends it: SIGTERM, then SIGKILL when it has not gone after `grace_ms`; reaps it and answers
  // how it ended ("exit code N", "signal N"). Later calls answer the same.
  virtual std::string stop(int grace_ms) = 0;
  // The last line it wrote to its standard error, once stopped ("" when none or not logged).
  virtual std::string last_error_line() = 0;
};

struct ChildSpec {
  std::filesystem::path program;
  std::vector<std::string> arguments;  // without the program itself
  // Where its standard error goes, truncated at the start and never longer than the limit; what
  // comes after the limit is read and dropped, so the child never blocks on it. A log that cannot
  // be opened is done without; the last line is kept all the same.
  std::optional<std::filesystem::path> error_log;
  std::size_t error_log_limit_bytes = 1u << 20;
};

using ChildLauncher = std::function<Result<std::unique_ptr<ChildProcess>>(const ChildSpec&)>;

// posix_spawn on this system.
Result<std::unique_ptr<ChildProcess>> start_child_process(const ChildSpec& spec);

// The first executable file of that name in the folders of PATH.
std::optional<std::filesystem::path> find_on_path(std::string_view name);

bool running_as_root();

// A new folder of our own (mode 0700) in the system's temporary folder, named prefix, our process
// id, "-" and six random characters.
Result<std::filesystem::path> make_private_temporary_folder(std::string_view prefix);

// Removes the folders of make_private_temporary_folder with that prefix that are ours and whose
// process no longer runs (a run that was killed).
void remove_abandoned_private_temporary_folders(std::string_view prefix);

}  // namespace pelko
