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
#include "support/scratch.h"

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
    root_.emplace("pelko-files");
    home_.emplace(home());
  }

  void TearDown() override {
    home_.reset();
    root_.reset();
  }

  fs::path home() const { return *root_ / "home"; }
  // The recordings folder, which the test creates only when it needs it.
  fs::path folder() const { return home() / "Videos" / "Pelko"; }
  // A place of the test's own outside the home folder.
  fs::path scratch(const std::string& name) const { return *root_ / name; }
  // Files the user picks anywhere on disk.
  fs::path picked(const std::string& name) const { return *root_ / "picked" / name; }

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
  std::optional<ScratchFolder> root_;
  std::optional<TemporaryHome> home_;
};

}  // namespace pelko::test
