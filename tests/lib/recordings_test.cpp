// The recordings folder and its listing, on a home folder of the test's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/commands.h"
#include "support/scratch.h"

namespace pelko {
namespace {

namespace fs = std::filesystem;

class Recordings : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { app_ = test::make_app().release(); }
  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
  }

  void SetUp() override {
    root_.emplace("pelko-home");
    home_.emplace(root_->path());
  }

  void TearDown() override {
    home_.reset();
    root_.reset();
  }

  void use_home(const fs::path& home) { home_->use(home); }

  fs::path videos() const { return home_->path() / "Videos"; }

  static void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  // A recording's metadata file and a video of `video_bytes` bytes.
  static void add_recording(const fs::path& folder, const std::string& id, json meta, std::size_t video_bytes = 64) {
    meta["id"] = id;
    if (!meta.contains("videoFile")) meta["videoFile"] = id + ".mp4";
    write(folder / (id + ".meta.json"), meta.dump());
    write(folder / meta["videoFile"].get<std::string>(), std::string(video_bytes, 'v'));
  }

  static std::vector<std::string> ids(const json& entries) {
    std::vector<std::string> result;
    for (const auto& entry : entries) result.push_back(entry.value("id", "?"));
    return result;
  }

  Result<json> call(const std::string& command) { return test::call(*app_, command); }

  static inline App* app_ = nullptr;
  std::optional<test::ScratchFolder> root_;
  std::optional<test::TemporaryHome> home_;
};

TEST_F(Recordings, NeitherFolderListsNothingAndCreatesNothing) {
  EXPECT_EQ(call("list_recordings"), json::array());
  EXPECT_FALSE(fs::exists(videos()));

  EXPECT_EQ(call("recordings_dir"), json((videos() / "Pelko").string()));
  EXPECT_TRUE(fs::is_directory(videos() / "Pelko"));
}

TEST_F(Recordings, FormerFolderIsMovedByTheFirstResolve) {
  add_recording(videos() / "Quillmar", "rec-1", {{"startedAtMs", 1}});
  auto entries = call("list_recordings");
  ASSERT_TRUE(entries) << entries.error();
  EXPECT_EQ(ids(*entries), std::vector<std::string>{"rec-1"});
  EXPECT_TRUE(fs::exists(videos() / "Pelko" / "rec-1.meta.json"));
  EXPECT_FALSE(fs::exists(videos() / "Quillmar"));
}

TEST_F(Recordings, BothFoldersMoveNothing) {
  add_recording(videos() / "Quillmar", "rec-old", {});
  add_recording(videos() / "Pelko", "rec-new", {});
  auto entries = call("list_recordings");
  ASSERT_TRUE(entries) << entries.error();
  EXPECT_EQ(ids(*entries), std::vector<std::string>{"rec-new"});
  EXPECT_TRUE(fs::exists(videos() / "Quillmar" / "rec-old.meta.json"));
  EXPECT_FALSE(fs::exists(videos() / "Pelko" / "rec-old.meta.json"));
}

TEST_F(Recordings, FormerNameThatIsAFileStays) {
  write(videos() / "Quillmar", "not a folder");
  EXPECT_EQ(call("list_recordings"), json::array());
  EXPECT_TRUE(fs::is_regular_file(videos() / "Quillmar"));
  EXPECT_FALSE(fs::exists(videos() / "Pelko"));
}

TEST_F(Recordings, VideosFolderComesFromTheUserDirs) {
  write(home_->path() / "config" / "user-dirs.dirs",
        "# written by xdg-user-dirs-update\nXDG_VIDEOS_DIR=\"$HOME/Clips\"\n");
  EXPECT_EQ(call("recordings_dir"), json((home_->path() / "Clips" / "Pelko").string()));
}

TEST_F(Recordings, FolderThatCannotBeCreatedReportsTheSystemsText) {
  write(videos() / "Pelko", "a file in the way");
  auto answer = call("recordings_dir");
  ASSERT_FALSE(answer);
  EXPECT_NE(answer.error().find(" (os error "), std::string::npos) << answer.error();
}

TEST_F(Recordings, PathThatIsNotUtf8IsAnsweredWithReplacementCharacters) {
  use_home(*root_ / "caf\xFF");
  EXPECT_EQ(call("recordings_dir"), json((*root_ / "caf\xEF\xBF\xBD" / "Videos" / "Pelko").string()));
}

TEST_F(Recordings, LeavesOutWhatItCannotUse) {
  fs::path folder = videos() / "Pelko";
  add_recording(folder, "good", {{"startedAtMs", 2}});
  write(folder / ".meta.json", R"({"id": "bare", "videoFile": "good.mp4", "startedAtMs": 1})");
  add_recording(folder, "gone", {});
  fs::remove(folder / "gone.mp4");
  add_recording(folder, "upper", {});
  fs::rename(folder / "upper.meta.json", folder / "rec-1.META.JSON");
  add_recording(folder, "backup", {});
  fs::rename(folder / "backup.meta.json", folder / "backup.meta.json.bak");
  write(folder / "broken.meta.json", R"({"id": "broken", "videoFile": "good.mp4")");
  write(folder / "latin1.meta.json", "{\"id\": \"latin1\", \"videoFile\": \"good.mp4\", \"name\": \"Caf\xE9\"}");
  write(folder / "array.meta.json", R"([{"id": "array", "videoFile": "good.mp4"}])");
  write(folder / "number.meta.json", R"({"id": "number", "videoFile": 5})");
  write(folder / "none.meta.json", R"({"id": "none"})");
  fs::create_directories(folder / "folder.meta.json");

  auto entries = call("list_recordings");
  ASSERT_TRUE(entries) << entries.error();
  EXPECT_EQ(ids(*entries), (std::vector<std::string>{"good", "bare"}));
  // The listing touches nothing.
  EXPECT_TRUE(fs::exists(folder / "gone.meta.json"));
}

TEST_F(Recordings, NewestFirstByStartTime) {
  fs::path folder = videos() / "Pelko";
  const std::pair<const char*, const char*> started[] = {
      {"five", "5"},
      {"nine", "9"},
      {"missing", nullptr},
      {"fraction", "7.5"},
      {"digits", "\"12\""},
      {"negative", "-3"},
      {"exponent", "1e3"},
      {"too-large", "18446744073709551616"},
      {"largest", "18446744073709551615"},
      {"tie-a", "4"},
      {"tie-b", "4"},
  };
  for (const auto& [id, value] : started) {
    std::string text = std::string(R"({"id": ")") + id + R"(", "videoFile": ")" + id + ".mp4\"";
    if (value != nullptr) text += std::string(R"(, "startedAtMs": )") + value;
    write(folder / (std::string(id) + ".meta.json"), text + "}");
    write(folder / (std::string(id) + ".mp4"), "v");
  }
  // Equal keys keep the order in which the folder lists its files.
  std::vector<std::string> listing_order;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    if (name.ends_with(".meta.json")) listing_order.push_back(name.substr(0, name.size() - 10));
  }
  auto in_listing_order = [&](std::vector<std::string> group) {
    std::ranges::sort(
        group, {}, [&](const std::string& id) { return std::ranges::find(listing_order, id) - listing_order.begin(); });
    return group;
  };
  std::vector<std::string> expected = {"largest", "nine", "five"};
  for (const auto& id : in_listing_order({"tie-a", "tie-b"})) expected.push_back(id);
  for (const auto& id : in_listing_order({"missing", "fraction", "digits", "negative", "exponent", "too-large"})) {
    expected.push_back(id);
  }

  auto entries = call("list_recordings");
  ASSERT_TRUE(entries) << entries.error();
  EXPECT_EQ(ids(*entries), expected);
}

TEST_F(Recordings, SizeIsTheVideosSizeNow) {
  add_recording(videos() / "Pelko", "rec-1", {{"sizeBytes", 1}}, 4321);
  auto entries = call("list_recordings");
  ASSERT_TRUE(entries) << entries.error();
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ((*entries)[0]["sizeBytes"], 4321);
}

TEST_F(Recordings, KeysComeInByteOrderAtEveryDepth) {
  fs::path folder = videos() / "Pelko";
  write(folder / "rec-1.meta.json",
        R"({"version":1,"id":"rec-1","videoFile":"rec-1.mp4","width":1920,"height":1080,"fps":60,)"
        R"("monitor":{"x":0,"y":0,"width":1920,"height":1080},"captureKind":"region",)"
        R"("crop":{"x":10,"y":20,"width":300,"height":200},"mic":{"file":"rec-1.mic.wav","offsetMs":12},)"
        R"("systemAudio":null,"pauses":[[100,200]],"startedAtMs":1700000000000,"durationMs":5000,)"
        R"("firstFrameOffsetMs":16.5,"Name":"upper case first"})");
  write(folder / "rec-1.mp4", "12345");
  auto entries = call("list_recordings");
  ASSERT_TRUE(entries) << entries.error();
  EXPECT_EQ(entries->dump(),
            R"([{"Name":"upper case first","captureKind":"region","crop":{"height":200,"width":300,"x":10,"y":20},)"
            R"("durationMs":5000,"firstFrameOffsetMs":16.5,"fps":60,"height":1080,"id":"rec-1",)"
            R"("mic":{"file":"rec-1.mic.wav","offsetMs":12},"monitor":{"height":1080,"width":1920,"x":0,"y":0},)"
            R"("pauses":[[100,200]],"sizeBytes":5,"startedAtMs":1700000000000,"systemAudio":null,"version":1,)"
            R"("videoFile":"rec-1.mp4","width":1920}])");
}

}  // namespace
}  // namespace pelko
