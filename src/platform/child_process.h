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
// browser takes its DevTools pipe. Its standard streams go nowhere.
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
};

struct ChildSpec {
  std::filesystem::path program;
  std::vector<std::string> arguments;  // without the program itself
};

using ChildLauncher = std::function<Result<std::unique_ptr<ChildProcess>>(const ChildSpec&)>;

// posix_spawn on this system.
Result<std::unique_ptr<ChildProcess>> start_child_process(const ChildSpec& spec);

// The first executable file of that name in the folders of PATH.
std::optional<std::filesystem::path> find_on_path(std::string_view name);

bool running_as_root();

// A new folder of our own (mode 0700) in the system's temporary folder, named prefix + random.
Result<std::filesystem::path> make_private_temporary_folder(std::string_view prefix);

}  // namespace pelko
