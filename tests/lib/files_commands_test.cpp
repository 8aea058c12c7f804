// Reading and writing the recordings folder's text files, and the checks that guard them.
#include <signal.h>
#include <sys/resource.h>

#include "lib/files.h"
#include "lib/files_fixture.h"

namespace pelko {
namespace {

namespace fs = std::filesystem;

using test::FilesTest;

TEST(FileChecks, FileNames) {
  const std::pair<const char*, bool> cases[] = {
      {"rec-1.project.json", true},
      {"rec-", true},
      {"rec-1.x.", true},
      {"rec-\xC3\xA9 1.webcam.json", true},
      {"rec-1/../x", false},
      {"notes.txt", false},
      {"rec-..x", false},
      {"", false},
      {"rec", false},
      {"REC-1.json", false},
      {" rec-1.json", false},
      {"rec-1/x", false},
      {"rec-1\\x", false},
      {"rec-1.x..", false},
      {"x/rec-1", false},
  };
  for (const auto& [name, valid] : cases) {
    auto checked = check_file_name(name);
    EXPECT_EQ(checked.has_value(), valid) << name;
    if (!valid && !checked) {
      EXPECT_EQ(checked.error(), "invalid file name") << name;
    }
  }
}

TEST(FileChecks, RecordingIds) {
  const std::pair<const char*, bool> cases[] = {
      {"rec-1", true},    {"", true},         {"any text \xC3\xA9", true},
      {"rec-1.x", false}, {"rec-1/x", false}, {"rec-1\\x", false},
      {"..", false},      {".", false},
  };
  for (const auto& [id, valid] : cases) {
    auto checked = check_recording_id(id);
    EXPECT_EQ(checked.has_value(), valid) << id;
    if (!valid && !checked) {
      EXPECT_EQ(checked.error(), "invalid id") << id;
    }
  }
}

TEST_F(FilesTest, WriteCreatesTheFolderAndReadGivesTheTextBack) {
  const std::string content = "{\"title\": \"Caf\xC3\xA9 \xF0\x9F\x98\x80\"}\n";
  EXPECT_EQ(shown(call("write_recording_text", {{"name", "rec-1.project.json"}, {"content", content}})), "null");
  EXPECT_EQ(read(folder() / "rec-1.project.json"), content);
  EXPECT_EQ(shown(call("read_recording_text", {{"name", "rec-1.project.json"}})), json(content).dump());

  // A shorter text replaces the whole file, and nothing else is left in the folder.
  EXPECT_EQ(shown(call("write_recording_text", {{"name", "rec-1.project.json"}, {"content", "{}"}})), "null");
  EXPECT_EQ(read(folder() / "rec-1.project.json"), "{}");
  EXPECT_EQ(names_in(folder()), std::set<std::string>{"rec-1.project.json"});
}

TEST_F(FilesTest, NamesThatFailTheCheckTouchNothing) {
  for (const char* name : {"rec-1/../x", "notes.txt", "rec-..x", ""}) {
    EXPECT_EQ(shown(call("write_recording_text", {{"name", name}, {"content", "x"}})), "error: invalid file name")
        << name;
    EXPECT_EQ(shown(call("read_recording_text", {{"name", name}})), "error: invalid file name") << name;
  }
  EXPECT_FALSE(fs::exists(home() / "Videos"));
  EXPECT_FALSE(fs::exists(home() / "x"));
}

TEST_F(FilesTest, ArgumentsAreReadBeforeTheChecks) {
  EXPECT_EQ(shown(call("write_recording_text", {{"name", "notes.txt"}})),
            "error: " + missing_key_text("write_recording_text", "content"));
  auto answer = call("rename_recording", {{"id", "rec-1.x"}, {"name", 5}});
  ASSERT_FALSE(answer);
  EXPECT_NE(answer.error().find("name"), std::string::npos) << answer.error();
  EXPECT_NE(answer.error(), "invalid id");
}

// The file size limit makes the write fail after its first bytes, as a full disk would.
TEST_F(FilesTest, WriteThatFailsMidwayLeavesTheOldFileWhole) {
  const std::string old_project = std::string(3000, 'o');
  ASSERT_EQ(shown(call("write_recording_text", {{"name", "rec-1.project.json"}, {"content", old_project}})), "null");

  rlimit saved_limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved_limit), 0);
  auto saved_signal = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved_limit;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  auto answer = call("write_recording_text", {{"name", "rec-1.project.json"}, {"content", std::string(65536, 'n')}});
  setrlimit(RLIMIT_FSIZE, &saved_limit);
  signal(SIGXFSZ, saved_signal);

  EXPECT_EQ(shown(answer), "error: File too large (os error 27)");
  EXPECT_EQ(read(folder() / "rec-1.project.json"), old_project);
  EXPECT_EQ(names_in(folder()), std::set<std::string>{"rec-1.project.json"});
}

TEST_F(FilesTest, MouseDataIsTheFilesTextUnparsed) {
  write(folder() / "rec-1.mouse.json", "{\"samples\":[[0,1,2,0]],");
  write(folder() / ".mouse.json", "bare");
  EXPECT_EQ(shown(call("read_mouse_data", {{"id", "rec-1"}})), json("{\"samples\":[[0,1,2,0]],").dump());
  EXPECT_EQ(shown(call("read_mouse_data", {{"id", ""}})), "\"bare\"");
  EXPECT_EQ(shown(call("read_mouse_data", {{"id", "rec-1.x"}})), "error: invalid id");
}

TEST_F(FilesTest, TextAnywhereOnDisk) {
  write(picked("my notes.txt"), "line one\nline two");
  write(picked("latin1.txt"), "Caf\xE9");
  EXPECT_EQ(shown(call("read_text_abs", {{"path", picked("my notes.txt").string()}})), "\"line one\\nline two\"");
  auto answer = call("read_text_abs", {{"path", picked("latin1.txt").string()}});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().find("(os error"), std::string::npos) << answer.error();
}

TEST_F(FilesTest, SystemFailuresAnswerTheSystemsText) {
  write(picked("notes.txt"), "x");
  fs::create_directories(folder() / "rec-1.webcam.json");
  const std::tuple<const char*, json, const char*> cases[] = {
      {"read_recording_text", {{"name", "rec-missing.project.json"}}, "No such file or directory (os error 2)"},
      {"read_mouse_data", {{"id", "rec-missing"}}, "No such file or directory (os error 2)"},
      {"read_text_abs", {{"path", picked("missing.txt").string()}}, "No such file or directory (os error 2)"},
      {"read_text_abs", {{"path", picked("").string()}}, "Is a directory (os error 21)"},
      {"read_text_abs", {{"path", picked("notes.txt/x").string()}}, "Not a directory (os error 20)"},
      {"rename_recording", {{"id", "rec-missing"}, {"name", "x"}}, "No such file or directory (os error 2)"},
      {"import_media",
       {{"id", "rec-1"}, {"path", picked("missing.png").string()}},
       "No such file or directory (os error 2)"},
      {"read_image_data_url", {{"path", picked("missing.png").string()}}, "No such file or directory (os error 2)"},
      {"write_recording_text", {{"name", "rec-1.webcam.json"}, {"content", "{}"}}, "Is a directory (os error 21)"},
  };
  for (const auto& [command, args, text] : cases) {
    EXPECT_EQ(shown(call(command, args)), std::string("error: ") + text) << command << " " << args;
  }
}

TEST_F(FilesTest, FolderThatCannotBeCreatedAnswersTheSystemsText) {
  write(folder(), "a file where the folder belongs");
  write(picked("clip.mp4"), "v");
  EXPECT_EQ(shown(call("write_recording_text", {{"name", "rec-1.project.json"}, {"content", "{}"}})),
            "error: Not a directory (os error 20)");
  EXPECT_EQ(shown(call("import_media", {{"id", "rec-1"}, {"path", picked("clip.mp4").string()}})),
            "error: Not a directory (os error 20)");
}

}  // namespace
}  // namespace pelko
