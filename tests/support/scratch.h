#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

namespace pelko::test {

// A folder of the test's own under the system's temporary folder, removed with all it holds.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix = "pelko-test") {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + ".XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder under " + pattern);
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// An environment variable set (or removed, for nullopt) while the helper lives, then put back.
class ScopedEnv {
 public:
  // Leaves the variable as it is until `set`.
  explicit ScopedEnv(std::string name) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) saved_ = old;
  }
  ScopedEnv(std::string name, const std::optional<std::string>& value) : ScopedEnv(std::move(name)) { set(value); }
  ~ScopedEnv() { set(saved_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

  void set(const std::optional<std::string>& value) {
    if (value) ::setenv(name_.c_str(), value->c_str(), 1);
    else ::unsetenv(name_.c_str());
  }

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

// HOME and XDG_CONFIG_HOME (HOME/config) in a folder of the test's own, created here; the user's
// own come back afterwards. `use` moves HOME to another folder.
class TemporaryHome {
 public:
  explicit TemporaryHome(const std::filesystem::path& home) : home_env_("HOME"), config_env_("XDG_CONFIG_HOME") {
    use(home);
  }

  void use(const std::filesystem::path& home) {
    home_ = home;
    std::filesystem::create_directories(home_);
    home_env_.set(home_.string());
    config_env_.set((home_ / "config").string());
  }
  const std::filesystem::path& path() const { return home_; }

 private:
  ScopedEnv home_env_;
  ScopedEnv config_env_;
  std::filesystem::path home_;
};

}  // namespace pelko::test
