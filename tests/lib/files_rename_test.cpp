// Renaming a recording: the name's trimming and cut, and the metadata file's rewrite.
#include "lib/files_fixture.h"

namespace pelko {
namespace {

namespace fs = std::filesystem;

using test::FilesTest;

// `times` copies of `text` after `prefix`.
std::string repeated(const std::string& text, int times, std::string prefix = "") {
  std::string out = std::move(prefix);
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Every White_Space character of the Unicode Character Database, as UTF-8.
const std::string kEveryWhiteSpace =
    "\t\n\v\f\r \xC2\x85\xC2\xA0\xE1\x9A\x80\xE2\x80\x80\xE2\x80\x81\xE2\x80\x82\xE2\x80\x83\xE2\x80\x84"
    "\xE2\x80\x85\xE2\x80\x86\xE2\x80\x87\xE2\x80\x88\xE2\x80\x89\xE2\x80\x8A\xE2\x80\xA8\xE2\x80\xA9"
    "\xE2\x80\xAF\xE2\x81\x9F\xE3\x80\x80";

class Rename : public FilesTest {
 protected:
  fs::path meta() const { return folder() / "rec-1.meta.json"; }
};

TEST_F(Rename, RewritesTheFilePrettyWithSortedKeysAndNumbersInTheirForm) {
  // As the recorder writes it, in its own field order, plus keys of no fixed place.
  write(meta(), R"({
  "id": "rec-1",
  "videoFile": "rec-1.mp4",
  "width": 1920,
  "height": 1080,
  "fps": 30,
  "monitor": {
    "x": -1920,
    "y": 0,
    "width": 1920,
    "height": 1080
  },
  "captureKind": "region",
  "crop": {
    "x": 10,
    "y": 20,
    "width": 300,
    "height": 200
  },
  "mic": {
    "file": "rec-1.mic.wav",
    "offsetMs": 12.5
  },
  "systemAudio": null,
  "pauses": [
    [
      1000.0,
      8000.0
    ]
  ],
  "startedAtMs": 1700000000000,
  "durationMs": 9000,
  "firstFrameOffsetMs": 0.0,
  "Zoom": {"b": [], "a": {}, "thousand": 1e3, "tiny": 2.5e-7, "big": 18446744073709551615, "text": "caf\u00e9\n"}
})");
  ASSERT_EQ(shown(call("rename_recording", {{"id", "rec-1"}, {"name", "  Tutorial  "}})), "null");
  EXPECT_EQ(read(meta()), R"({
  "Zoom": {
    "a": {},
    "b": [],
    "big": 18446744073709551615,
    "text": "café\n",
    "thousand": 1000.0,
    "tiny": 2.5e-07
  },
  "captureKind": "region",
  "crop": {
    "height": 200,
    "width": 300,
    "x": 10,
    "y": 20
  },
  "durationMs": 9000,
  "firstFrameOffsetMs": 0.0,
  "fps": 30,
  "height": 1080,
  "id": "rec-1",
  "mic": {
    "file": "rec-1.mic.wav",
    "offsetMs": 12.5
  },
  "monitor": {
    "height": 1080,
    "width": 1920,
    "x": -1920,
    "y": 0
  },
  "name": "Tutorial",
  "pauses": [
    [
      1000.0,
      8000.0
    ]
  ],
  "startedAtMs": 1700000000000,
  "systemAudio": null,
  "videoFile": "rec-1.mp4",
  "width": 1920
})");
  EXPECT_EQ(names_in(folder()), std::set<std::string>{"rec-1.meta.json"});
}

TEST_F(Rename, NameIsTrimmedThenCutTo120Characters) {
  const std::string e_acute = "\xC3\xA9";
  const std::string grinning = "\xF0\x9F\x98\x80";
  const std::string ideographic_space = "\xE3\x80\x80";
  const std::string next_line = "\xC2\x85";
  const std::string zero_width_space = "\xE2\x80\x8B";
  const std::string byte_order_mark = "\xEF\xBB\xBF";
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"  word  ", "word"},
      {"a  b", "a  b"},
      {repeated("a", 200), repeated("a", 120)},
      {repeated("a", 120), repeated("a", 120)},
      {repeated(e_acute, 200), repeated(e_acute, 120)},
      {repeated(grinning, 130), repeated(grinning, 120)},
      {repeated(grinning, 119, "x") + e_acute + "y", repeated(grinning, 119, "x")},
      {ideographic_space + "\xE5\x90\x8D\xE5\x89\x8D" + next_line, "\xE5\x90\x8D\xE5\x89\x8D"},
      {kEveryWhiteSpace + "x" + kEveryWhiteSpace, "x"},
      {zero_width_space + "x" + byte_order_mark, zero_width_space + "x" + byte_order_mark},
      // Trimmed first, then cut: a blank at the cut stays.
      {repeated("a", 119) + " b", repeated("a", 119) + " "},
      {repeated(e_acute, 121, " "), repeated(e_acute, 120)},
      {"   ", std::nullopt},
      {"", std::nullopt},
      {kEveryWhiteSpace, std::nullopt},
  };
  for (const auto& [name, stored] : cases) {
    write(meta(), R"({"id": "rec-1", "name": "Old", "videoFile": "rec-1.mp4"})");
    ASSERT_EQ(shown(call("rename_recording", {{"id", "rec-1"}, {"name", name}})), "null") << name;
    json after = json::parse(read(meta()));
    if (stored) EXPECT_EQ(after.value("name", "<none>"), *stored) << name;
    else EXPECT_FALSE(after.contains("name")) << name;
    EXPECT_EQ(after["videoFile"], "rec-1.mp4");
  }
}

TEST_F(Rename, BlankNameWithoutAnOldOneIsNoError) {
  write(meta(), R"({"videoFile": "rec-1.mp4", "id": "rec-1"})");
  ASSERT_EQ(shown(call("rename_recording", {{"id", "rec-1"}, {"name", " "}})), "null");
  EXPECT_EQ(read(meta()), "{\n  \"id\": \"rec-1\",\n  \"videoFile\": \"rec-1.mp4\"\n}");
}

TEST_F(Rename, ValueThatIsNotAnObjectIsWrittenBackAsItIs) {
  write(meta(), "[1, 2.0, {\"b\": 1, \"a\": 2}]");
  ASSERT_EQ(shown(call("rename_recording", {{"id", "rec-1"}, {"name", "New"}})), "null");
  EXPECT_EQ(read(meta()), "[\n  1,\n  2.0,\n  {\n    \"a\": 2,\n    \"b\": 1\n  }\n]");
}

TEST_F(Rename, UnreadableMetadataIsLeftAsItWas) {
  const std::string cases[] = {
      R"({"id": "rec-1", "videoFile": "rec-1.mp4",)",
      "{\"id\": \"rec-1\", \"name\": \"Caf\xE9\"}",
      "",
  };
  for (const auto& text : cases) {
    write(meta(), text);
    auto answer = call("rename_recording", {{"id", "rec-1"}, {"name", "New"}});
    ASSERT_FALSE(answer) << text;
    EXPECT_FALSE(answer.error().empty());
    EXPECT_EQ(answer.error().find("(os error"), std::string::npos) << answer.error();
    EXPECT_EQ(read(meta()), text);
  }
}

TEST_F(Rename, IdIsChecked) {
  write(home() / "Videos" / "x.meta.json", R"({"id": "x"})");
  EXPECT_EQ(shown(call("rename_recording", {{"id", "../x"}, {"name", "New"}})), "error: invalid id");
  EXPECT_EQ(read(home() / "Videos" / "x.meta.json"), R"({"id": "x"})");
}

}  // namespace
}  // namespace pelko
