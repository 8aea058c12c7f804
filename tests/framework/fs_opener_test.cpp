// The file-system and opener plugins as a page reaches them: file operations inside the Videos
// and recordings folders only, after ".." and links are resolved; addresses as open_url takes them.
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>

#include "framework/base64.h"
#include "framework/plugins/fs_plugin.h"
#include "framework/plugins/opener_plugin.h"
#include "lib/window_commands.h"
#include "support/running_app.h"
#include "support/scratch.h"
#include "support/ws_client.h"

namespace pelko {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

json outcome(const json& answer) {
  if (answer["ok"] == true) return {{"ok", answer["value"]}};
  return {{"error", answer["error"]}};
}

json refused(const std::string& command) { return {{"error", command + " not allowed"}}; }

// Videos with the recordings folder inside, and a folder beside them that pages must not reach.
class FsPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(recordings());
    fs::create_directories(outside());
    write_file(outside() / "secret.txt", "private");
    write_file(recordings() / "rec-1.project.json", "{}");
    fs::create_directory_symlink(outside(), recordings() / "link-out");
    fs::create_symlink(outside() / "not-yet.txt", recordings() / "dangling");
    app_ = std::make_unique<test::RunningApp>(CommandTable{}, nullptr, false, [this](Builder& builder) {
      fs::path videos = this->videos(), recordings = this->recordings();
      builder.plugin(std::make_unique<FsPlugin>([videos, recordings] { return std::vector{videos, recordings}; }));
    });
    page_ = std::make_unique<test::WsClient>(app_->port(), "main", app_->secret());
  }

  fs::path videos() const { return scratch_ / "Videos"; }
  fs::path recordings() const { return videos() / "Pelko"; }
  fs::path outside() const { return scratch_ / "Documents"; }
  json call(const std::string& command, const json& args) { return outcome(page_->call(command, args)); }

  test::ScratchFolder scratch_{"pelko-fs"};
  std::unique_ptr<test::RunningApp> app_;
  std::unique_ptr<test::WsClient> page_;
};

TEST_F(FsPluginTest, EveryGrantedOperationWorksInsideTheScope) {
  std::string rec = recordings().string();
  EXPECT_EQ(call("fs:write_text_file", {{"path", rec + "/notes.txt"}, {"contents", "take two"}}),
            json({{"ok", nullptr}}));
  EXPECT_EQ(call("fs:read_text_file", {{"path", rec + "/notes.txt"}}), json({{"ok", "take two"}}));
  std::string bytes("\x00\xff\x10 raw", 7);
  EXPECT_EQ(call("fs:write_file", {{"path", rec + "/raw.bin"}, {"data", base64_encode(bytes)}}),
            json({{"ok", nullptr}}));
  EXPECT_EQ(call("fs:read_file", {{"path", rec + "/raw.bin"}}), json({{"ok", base64_encode(bytes)}}));
  EXPECT_EQ(call("fs:mkdir", {{"path", rec + "/a/b"}, {"recursive", true}}), json({{"ok", nullptr}}));
  EXPECT_EQ(call("fs:copy_file", {{"fromPath", rec + "/notes.txt"}, {"toPath", rec + "/a/b/copy.txt"}}),
            json({{"ok", nullptr}}));
  EXPECT_EQ(call("fs:rename", {{"oldPath", rec + "/raw.bin"}, {"newPath", videos().string() + "/moved.bin"}}),
            json({{"ok", nullptr}}));
  EXPECT_EQ(call("fs:exists", {{"path", videos().string() + "/moved.bin"}}), json({{"ok", true}}));
  EXPECT_EQ(call("fs:remove", {{"path", rec + "/a"}, {"recursive", true}}), json({{"ok", nullptr}}));
  EXPECT_EQ(call("fs:exists", {{"path", rec + "/a"}}), json({{"ok", false}}));
  json listed = call("fs:read_dir", {{"path", videos().string()}});
  EXPECT_EQ(
      listed,
      json({{"ok",
             json::array({{{"name", "Pelko"}, {"isDirectory", true}, {"isFile", false}, {"isSymlink", false}},
                          {{"name", "moved.bin"}, {"isDirectory", false}, {"isFile", true}, {"isSymlink", false}}})}}))
      << "one folder and one file";
  EXPECT_EQ(read_file(recordings() / "notes.txt"), "take two");
}

TEST_F(FsPluginTest, PathsThatLeadOutOfTheScopeAreRefused) {
  std::string rec = recordings().string();
  std::string secret = outside().string() + "/secret.txt";
  struct Case {
    const char* name;
    const char* command;
    json args;
  };
  const std::vector<Case> cases = {
      {"another folder", "fs:read_text_file", {{"path", secret}}},
      {"\"..\" out of the recordings", "fs:read_text_file", {{"path", rec + "/../../Documents/secret.txt"}}},
      {"a link out", "fs:read_text_file", {{"path", rec + "/link-out/secret.txt"}}},
      {"a write through a link out", "fs:write_text_file", {{"path", rec + "/link-out/secret.txt"}, {"contents", "x"}}},
      {"a write through a dangling link", "fs:write_text_file", {{"path", rec + "/dangling"}, {"contents", "x"}}},
      {"a folder made through a link out", "fs:mkdir", {{"path", rec + "/link-out/new"}}},
      {"a relative path", "fs:read_text_file", {{"path", "Videos/Pelko/rec-1.project.json"}}},
      {"a copy out",
       "fs:copy_file",
       {{"fromPath", rec + "/rec-1.project.json"}, {"toPath", outside().string() + "/c"}}},
      {"a copy in of an outside file", "fs:copy_file", {{"fromPath", secret}, {"toPath", rec + "/stolen.txt"}}},
      {"a rename out", "fs:rename", {{"oldPath", rec + "/rec-1.project.json"}, {"newPath", outside().string() + "/r"}}},
      {"removing the Videos folder itself", "fs:remove", {{"path", videos().string()}, {"recursive", true}}},
      {"a listing of the folder above", "fs:read_dir", {{"path", scratch_.path().string()}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(call(c.command, c.args), refused(c.command));
  }
  EXPECT_EQ(read_file(outside() / "secret.txt"), "private");
  EXPECT_FALSE(fs::exists(outside() / "not-yet.txt"));
  EXPECT_FALSE(fs::exists(outside() / "new"));
  EXPECT_FALSE(fs::exists(outside() / "c"));
  EXPECT_FALSE(fs::exists(recordings() / "stolen.txt"));
  EXPECT_TRUE(fs::exists(recordings() / "rec-1.project.json"));
  // An operation outside the grant is refused whatever its path.
  EXPECT_EQ(call("fs:chmod", {{"path", rec + "/rec-1.project.json"}}), refused("fs:chmod"));
}

TEST(OpenerPlugin, OpensOnlyWhatOpenUrlOpensAndRevealsFiles) {
  std::mutex mutex;
  std::vector<std::string> opened, revealed;
  test::RunningApp app(CommandTable{}, nullptr, false, [&](Builder& builder) {
    OpenerOptions options;
    options.allowed = is_allowed_url;
    options.open_url = [&](const std::string& url) -> Status {
      std::lock_guard lock(mutex);
      opened.push_back(url);
      return {};
    };
    options.reveal = [&](const std::string& path) -> Status {
      std::lock_guard lock(mutex);
      revealed.push_back(path);
      return {};
    };
    builder.plugin(std::make_unique<OpenerPlugin>(std::move(options)));
  });
  test::WsClient page(app.port(), "main", app.secret());
  struct Case {
    std::string url;
    bool opens;
  };
  const std::vector<Case> cases = {
      {"https://pelko.app/download", true},  {"http://127.0.0.1:5173/", true},
      {"mailto:someone@example.org", false}, {"tel:+3581234", false},
      {"http://example.org/", false},        {"file:///etc/passwd", false},
      {"HTTPS://pelko.app/", false},         {"javascript:alert(1)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    json expected = c.opens ? json({{"ok", nullptr}}) : refused("opener:open_url");
    EXPECT_EQ(outcome(page.call("opener:open_url", {{"url", c.url}})), expected);
  }
  EXPECT_EQ(outcome(page.call("opener:reveal_item_in_dir", {{"path", "/home/u/Videos/Pelko/rec-1.mp4"}})),
            json({{"ok", nullptr}}));
  std::lock_guard lock(mutex);
  EXPECT_EQ(opened, (std::vector<std::string>{"https://pelko.app/download", "http://127.0.0.1:5173/"}));
  EXPECT_EQ(revealed, std::vector<std::string>{"/home/u/Videos/Pelko/rec-1.mp4"});
}

}  // namespace
}  // namespace pelko
