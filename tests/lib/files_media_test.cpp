// Deleting recordings, importing media, and pictures read as data URLs.
#include <chrono>
#include <regex>

#include "lib/files_fixture.h"

namespace pelko {
namespace {

namespace fs = std::filesystem;

using test::FilesTest;

constexpr std::uintmax_t kOneGiB = 1'073'741'824;
constexpr std::size_t kImageLimit = 25'165'824;

const char* const kOwnSuffixes[] = {".mp4",         ".meta.json",    ".mouse.json",
                                    ".mic.wav",     ".sys.wav",      ".webcam.webm",
                                    ".webcam.json", ".project.json", ".project.unreadable.json"};

std::uint64_t now_ms() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
}

TEST_F(FilesTest, DeleteRemovesExactlyTheRecordingsFiles) {
  for (const char* suffix : kOwnSuffixes) write(folder() / (std::string("rec-1") + suffix), suffix);
  write(folder() / "rec-1.media-1700000000001.png", "m");
  write(folder() / "rec-1.media-1700000000002.mp4", "m");
  const std::set<std::string> others = {
      "rec-10.mp4",      "rec-10.meta.json", "rec-10.media-1.png", "rec-1.media", "rec-1.mp4.bak",
      "rec-1.notes.txt", "xrec-1.mp4",       "rec-2.media-1.png",  "REC-1.MP4",   "rec-1.media-folder",
  };
  for (const auto& name : others) write(folder() / name, "keep");
  // A media entry that cannot be deleted is passed over.
  fs::remove(folder() / "rec-1.media-folder");
  fs::create_directories(folder() / "rec-1.media-folder" / "inside");

  EXPECT_EQ(shown(call("delete_recording", {{"id", "rec-1"}})), "null");
  EXPECT_EQ(names_in(folder()), others);
}

TEST_F(FilesTest, DeleteOfFilesThatNeverExistedIsNoError) {
  write(folder() / "rec-1.mp4", "v");
  write(folder() / "rec-1.project.json", "{}");
  write(folder() / "rec-2.mp4", "v");
  EXPECT_EQ(shown(call("delete_recording", {{"id", "rec-1"}})), "null");
  EXPECT_EQ(names_in(folder()), std::set<std::string>{"rec-2.mp4"});
  EXPECT_EQ(shown(call("delete_recording", {{"id", "rec-missing"}})), "null");
  fs::remove_all(folder());
  EXPECT_EQ(shown(call("delete_recording", {{"id", "rec-1"}})), "null");
  EXPECT_FALSE(fs::exists(folder()));
}

TEST_F(FilesTest, DeleteStopsAtTheFirstFileThatWillNotGo) {
  for (const char* suffix : kOwnSuffixes) write(folder() / (std::string("rec-1") + suffix), suffix);
  write(folder() / "rec-1.media-5.png", "m");
  fs::remove(folder() / "rec-1.mic.wav");
  fs::create_directories(folder() / "rec-1.mic.wav" / "inside");

  EXPECT_EQ(shown(call("delete_recording", {{"id", "rec-1"}})), "error: Is a directory (os error 21)");
  EXPECT_EQ(names_in(folder()),
            (std::set<std::string>{"rec-1.mic.wav", "rec-1.sys.wav", "rec-1.webcam.webm", "rec-1.webcam.json",
                                   "rec-1.project.json", "rec-1.project.unreadable.json", "rec-1.media-5.png"}));
}

TEST_F(FilesTest, DeleteChecksTheId) {
  write(home() / "Videos" / "x.mp4", "v");
  for (const char* id : {"../x", "rec-1.x", "a\\b"}) {
    EXPECT_EQ(shown(call("delete_recording", {{"id", id}})), "error: invalid id") << id;
  }
  EXPECT_TRUE(fs::exists(home() / "Videos" / "x.mp4"));
}

TEST_F(FilesTest, ImportNamesTheCopyAfterTheRecordingAndTheExtension) {
  const std::pair<std::string, std::string> cases[] = {
      {"shot.PNG", "png"},     {"clip.WebM", "webm"}, {"README", "bin"},      {".hidden", "bin"},
      {"song.tar.MP3", "mp3"}, {"a.12345", "12345"},  {"photo.jpeg", "jpeg"}, {"bad\xFF.x\xFF", "bin"},
  };
  for (const auto& [file_name, extension] : cases) {
    write(picked(file_name), "content of " + file_name);
    std::uint64_t before = now_ms();
    auto answer = call("import_media", {{"id", "rec-1"}, {"path", picked(file_name).string()}});
    std::uint64_t after = now_ms();
    ASSERT_TRUE(answer) << file_name << ": " << answer.error();
    std::string name = answer->get<std::string>();
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(name, parts, std::regex(R"(rec-1\.media-(\d+)\.([a-z0-9]+))"))) << name;
    std::uint64_t stamp = std::stoull(parts[1]);
    EXPECT_TRUE(stamp >= before && stamp <= after) << name;
    EXPECT_EQ(parts[2], extension) << file_name;
    EXPECT_EQ(read(folder() / name), "content of " + file_name);
    fs::remove(folder() / name);
  }
}

TEST_F(FilesTest, ImportRefusesExtensionsItCannotName) {
  for (const std::string file_name : {"movie.mpeg4x", "a.mp-4", "a.caf\xC3\xA9", "a.b c", "a.123456"}) {
    write(picked(file_name), "x");
    EXPECT_EQ(shown(call("import_media", {{"id", "rec-1"}, {"path", picked(file_name).string()}})),
              "error: unsupported file type")
        << file_name;
  }
  EXPECT_FALSE(fs::exists(folder()));
  EXPECT_EQ(shown(call("import_media", {{"id", "rec.1"}, {"path", picked("a.b c").string()}})), "error: invalid id");
}

TEST_F(FilesTest, ImportTakesOneGigabyteAndNotOneByteMore) {
  write_sized(picked("over.mp4"), kOneGiB + 1);
  EXPECT_EQ(shown(call("import_media", {{"id", "rec-1"}, {"path", picked("over.mp4").string()}})),
            "error: File is larger than 1 GB");
  EXPECT_FALSE(fs::exists(folder()));
  fs::remove(picked("over.mp4"));

  write_sized(picked("at.mp4"), kOneGiB);
  auto answer = call("import_media", {{"id", "rec-1"}, {"path", picked("at.mp4").string()}});
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(fs::file_size(folder() / answer->get<std::string>()), kOneGiB);
}

TEST_F(FilesTest, ImagesAreLabelledByTheirExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"a.jpg", "image/jpeg"},    {"a.JPG", "image/jpeg"},     {"a.JpEg", "image/jpeg"},     {"a.webp", "image/webp"},
      {"a.GIF", "image/gif"},     {"a.bmp", "image/bmp"},      {"a.svg", "image/svg+xml"},   {"a.SVG", "image/svg+xml"},
      {"a.png", "image/png"},     {"a.tiff", "image/png"},     {"noextension", "image/png"}, {".jpg", "image/png"},
      {"a.jpg.png", "image/png"}, {"a.png.jpg", "image/jpeg"},
  };
  for (const auto& [file_name, mime] : cases) {
    write(picked(file_name), "abc");
    EXPECT_EQ(shown(call("read_image_data_url", {{"path", picked(file_name).string()}})),
              json(std::string("data:") + mime + ";base64,YWJj").dump())
        << file_name;
  }
  // The content is not looked at: a JPEG named .png is a PNG, and an empty file has no data.
  write(picked("photo.png"), "\xFF\xD8\xFF\xE0");
  EXPECT_EQ(shown(call("read_image_data_url", {{"path", picked("photo.png").string()}})),
            "\"data:image/png;base64,/9j/4A==\"");
  write(picked("empty.png"), "");
  EXPECT_EQ(shown(call("read_image_data_url", {{"path", picked("empty.png").string()}})), "\"data:image/png;base64,\"");
}

TEST_F(FilesTest, ImagesUpTo24MegabytesAreRead) {
  write(picked("at.png"), std::string(kImageLimit, 'p'));
  auto answer = call("read_image_data_url", {{"path", picked("at.png").string()}});
  ASSERT_TRUE(answer) << answer.error();
  const std::string prefix = "data:image/png;base64,";
  EXPECT_EQ(answer->get<std::string>().size(), prefix.size() + kImageLimit / 3 * 4);
  EXPECT_TRUE(answer->get<std::string>().starts_with(prefix + "cHBw"));

  write(picked("over.png"), std::string(kImageLimit + 1, 'p'));
  EXPECT_EQ(shown(call("read_image_data_url", {{"path", picked("over.png").string()}})),
            "error: Image is larger than 24 MB");
}

}  // namespace
}  // namespace pelko
