#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "framework/app.h"
#include "platform/fd/unique_fd.h"

namespace pelko {

using SecondInstanceHandler =
    std::function<void(App&, const std::vector<std::string>& arguments, const std::string& working_directory)>;

// One running copy per user: a Unix socket named after the identifier and the user, in a folder
// only the user can enter. A second start hands its command line over and ends with exit code 0
// before any window opens; the first copy runs the handler on its main thread.
class SingleInstancePlugin final : public Plugin {
 public:
  SingleInstancePlugin(std::filesystem::path socket_folder, std::vector<std::string> arguments,
                       SecondInstanceHandler handler);
  ~SingleInstancePlugin() override;

  std::string_view name() const override { return "single-instance"; }
  Status start(App& app) override;

  static std::filesystem::path socket_path(const std::filesystem::path& folder, const std::string& identifier);

 private:
  void serve(App& app);

  std::filesystem::path folder_;
  std::filesystem::path path_;
  std::vector<std::string> arguments_;
  SecondInstanceHandler handler_;
  int listener_ = -1;
  UniqueFd wake_read_;
  UniqueFd wake_write_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
};

}  // namespace pelko
