// The program on a home folder of the test's own, for the recording file commands.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>

#include "support/commands.h"

namespace pelko::test {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { app_ = make_app().release(); }
  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
  }

  void SetUp() override {
    char folder[] = "/tmp/pelko-files.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    root_ = folder;
    fs::create_directories(home());
    setenv("HOME", home().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home() / "config").c_str(), 1);
  }

  void TearDown() override {
    restore("HOME", saved_home_);
    restore("XDG_CONFIG_HOME", saved_config_);
    fs::remove_all(root_);
  }

  fs::path home() const { return root_ / "home"; }
  // The recordings folder, which the test creates only when it needs it.
  fs::path folder() const { return home() / "Videos" / "Pelko"; }
  // A place of the test's own outside the home folder.
  fs::path scratch(const std::string& name) const { return root_ / name; }
  // Files the user picks anywhere on disk.
  fs::path picked(const std::string& name) const { return root_ / "picked" / name; }

  static void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // A sparse file of the given size: only its length matters to the size limits.
  static void write_sized(const fs::path& path, std::uintmax_t size_bytes) {
    write(path, "");
    fs::resize_file(path, size_bytes);
  }

  static std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
  }

  Result<json> call(const std::string& command, json args) { return test::call(*app_, command, std::move(args)); }

  // An answer as text for comparisons: the JSON value, or "error: " and the error's text.
  static std::string shown(const Result<json>& answer) { return answer ? answer->dump() : "error: " + answer.error(); }

  static inline App* app_ = nullptr;

 private:
  static void restore(const char* name, const std::optional<std::string>& value) {
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }

  static std::optional<std::string> saved(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  }

  std::optional<std::string> saved_home_ = saved("HOME");
  std::optional<std::string> saved_config_ = saved("XDG_CONFIG_HOME");
  fs::path root_;
};

}  // namespace pelko::test
