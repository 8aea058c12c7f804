// The recording's metadata and pointer-track files, byte for byte against files kept beside the test.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include "recorder/recording_files.h"
#include "support/scratch.h"

namespace pelko {
namespace {

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string golden(const std::string& name) { return read_text(std::filesystem::path(PELKO_GOLDEN_DIR) / name); }

RecordingMeta monitor_meta() {
  RecordingMeta meta;
  meta.id = "rec-1700000000000";
  meta.video_file = "rec-1700000000000.mp4";
  meta.width = 1920;
  meta.height = 1080;
  meta.fps = 30;
  meta.monitor = {0, 0, 1920, 1080};
  meta.capture_kind = "monitor";
  meta.started_at_ms = 1700000000000;
  meta.duration_ms = 12345;
  return meta;
}

RecordingMeta region_meta() {
  RecordingMeta meta;
  meta.id = "rec-1712345678901";
  meta.video_file = "rec-1712345678901.mp4";
  meta.width = 2560;
  meta.height = 1440;
  meta.fps = 60;
  meta.monitor = {-2560, 0, 2560, 1440};
  meta.capture_kind = "region";
  meta.crop = MonRect{100, 50, 1280, 720};
  meta.mic = AudioTrack{"rec-1712345678901.mic.wav", 31.75};
  meta.system_audio = AudioTrack{"rec-1712345678901.sys.wav", 0.0};
  meta.pauses = {{1500.0, 8000.0}, {9000.123456789, 10250.5}};
  meta.started_at_ms = 1712345678901;
  meta.duration_ms = 10250;
  meta.first_frame_offset_ms = 125.0 / 3.0;
  return meta;
}

TEST(RecordingFiles, WriteTheMetadataPrettyToTheFileAndCompactAsTheAnswer) {
  struct Case {
    const char* name;
    RecordingMeta meta;
  };
  const Case cases[] = {{"monitor", monitor_meta()}, {"region", region_meta()}};
  for (const auto& c : cases) {
    ordered_json value = meta_json(c.meta);
    std::string pretty = write_json(value, true);
    std::string compact = write_json(value, false);
    EXPECT_EQ(pretty, golden(std::string(c.name) + ".meta.json")) << c.name;
    EXPECT_EQ(compact, golden(std::string(c.name) + ".answer.json")) << c.name;
    // Any reader sees the same object in both.
    EXPECT_EQ(json::parse(pretty), json::parse(compact)) << c.name;
  }
}

TEST(RecordingFiles, WriteThePointerTrackCompactWithKeysInTheirOrder) {
  MouseTrack track;
  track.samples = {{0, 960, 540, 0}, {4, -1200, 7, 1}, {120, -1200, 7, 0}};
  track.clicks = {{4, -1200, 7, 0}, {4, -1200, 7, 1}};
  // The tracker keeps a key's name first; the file puts it last.
  track.keys = {{"Ctrl", 64, 1}, {"S", 64, 1}, {"\xE2\x86\x92", 80, 0}};
  EXPECT_EQ(write_mouse_track_json(track), golden("keys.mouse.json"));

  MouseTrack idle;
  idle.samples = {{0, 5, 5, 0}};
  EXPECT_EQ(write_mouse_track_json(idle), golden("idle.mouse.json"));
}

TEST(RecordingFiles, WriteFloatsInTheirShortestFormWithOneDecimalWhenWhole) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {8000.0, "8000.0"},
      {0.0, "0.0"},
      {0.1, "0.1"},
      {1234.5678, "1234.5678"},
      {41.666666666666664, "41.666666666666664"},
      {123456789012.0, "123456789012.0"},
      // A pause still open at the stop at 100 s, and whole values up to the exponent form.
      {100000.0, "100000.0"},
      {-250000.0, "-250000.0"},
      {100000.5, "100000.5"},
      {1e15, "1000000000000000.0"},
      {9999999999999998.0, "9999999999999998.0"},
      {1e16, "1e+16"},
      {0.00001, "0.00001"},
      {0.000015, "0.000015"},
      {1e-6, "1e-06"},
      {1e300, "1e+300"},
      {2.5e-9, "2.5e-09"},
      {std::numeric_limits<double>::infinity(), "null"},
      {std::nan(""), "null"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(write_json(ordered_json::array({c.value}), false), std::string("[") + c.text + "]");
}

// The files keep their own writer: ordered_json's dump lays the files out the same way, but it
// picks exponent form by its own digit count (2^53 as 9.007199254740992e+15, 1e-5 as 1e-05)
// where the files keep decimals up to 1e16 and down to 1e-5.
TEST(RecordingFiles, OrderedJsonDumpLaysTheFilesOutAlikeButWritesSomeFloatsOtherwise) {
  for (const char* name : {"monitor.meta.json", "region.meta.json", "monitor.answer.json", "region.answer.json",
                           "keys.mouse.json", "idle.mouse.json"}) {
    ordered_json value = ordered_json::parse(golden(name));
    bool pretty = std::string_view(name).ends_with(".meta.json");
    EXPECT_EQ(write_json(value, pretty),
              value.dump(pretty ? 2 : -1, ' ', false, ordered_json::error_handler_t::replace))
        << name;
  }
  struct Case {
    double value;
    const char* ours;
    const char* library;
  };
  const Case cases[] = {
      {8000.0, "8000.0", "8000.0"},
      {41.666666666666664, "41.666666666666664", "41.666666666666664"},
      {123456789012345.0, "123456789012345.0", "123456789012345.0"},
      {1e16, "1e+16", "1e+16"},
      {100000.0, "100000.0", "100000.0"},
      {1e-5, "0.00001", "1e-05"},
      {9007199254740992.0, "9007199254740992.0", "9.007199254740992e+15"},
      {0.0001, "0.0001", "0.0001"},
      {std::nan(""), "null", "null"},
  };
  for (const auto& c : cases) {
    ordered_json value = ordered_json::array({c.value});
    EXPECT_EQ(write_json(value, false), std::string("[") + c.ours + "]") << c.value;
    EXPECT_EQ(value.dump(), std::string("[") + c.library + "]") << c.value;
  }
}

TEST(RecordingFiles, WriteStringsWithJsonEscapesAndUtf8) {
  ordered_json value = ordered_json::object();
  value["name"] = "a\"b\\c\n\x01 \xC3\xA9";
  EXPECT_EQ(write_json(value, false), "{\"name\":\"a\\\"b\\\\c\\n\\u0001 \xC3\xA9\"}");
  EXPECT_EQ(write_json(value, true), "{\n  \"name\": \"a\\\"b\\\\c\\n\\u0001 \xC3\xA9\"\n}");
}

TEST(RecordingFiles, ReplaceAFileWholeOrReportTheSystemsText) {
  test::ScratchFolder folder("pelko-files");
  std::filesystem::path path = folder / "rec-1.mouse.json";
  std::ofstream(path) << "an older and much longer text than the new one";
  ASSERT_TRUE(write_text_file(path, "{}"));
  EXPECT_EQ(read_text(path), "{}");
  EXPECT_EQ(write_text_file(folder / "missing" / "x.json", "{}"), Status(fail(os_error_text(ENOENT))));
}

}  // namespace
}  // namespace pelko
