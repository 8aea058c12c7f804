// The start's repair of takes a crash cut short: a real video whose encoder never finished, read
// back with ffprobe, beside the take's note and a WAV file whose sizes fell behind.
#include "recorder/take_recovery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "audio/wav_writer.h"
#include "platform/ffmpeg/video_index.h"
#include "platform/video_encoder.h"
#include "recorder/recording_files.h"
#include "support/scratch.h"
// Xlib's macros come after the program's headers.
#include "recorder/media_probe.h"

namespace pelko {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kId = "rec-1700000000000";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_file(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class TakeRecovery : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(folder_); }

  fs::path file(const std::string& suffix) const { return folder_ / (kId + suffix); }

  // A video as a kill -9 leaves it: what the encoder had written of `frames` frames at 30 fps
  // with its packet index, copied while the encoder still ran. Answers the frames written.
  int cut_off_video(int frames) {
    VideoEncoderSettings settings{file(".mp4"), 320, 240, 30, 16'000'000, file(".mp4.index")};
    auto encoder = open_video_encoder(settings);
    EXPECT_TRUE(encoder) << encoder.error();
    if (!encoder) return 0;
    std::vector<std::uint8_t> pixels(320 * 240 * 4);
    for (int i = 0; i < frames; ++i) {
      std::fill(pixels.begin(), pixels.end(), static_cast<std::uint8_t>(i * 7));
      EXPECT_TRUE((*encoder)->send({pixels.data(), 320, 240, 320 * 4}, i * 33'333'333ns));
      // The index reaches the disk twice a second: the last frame comes after a wait, so all
      // are written when the files are copied.
      if (i == frames - 2) std::this_thread::sleep_for(700ms);
    }
    // However busy the machine: copied once the index names every frame.
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (indexed_frames() < frames && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    EXPECT_EQ(indexed_frames(), frames);
    fs::copy_file(file(".mp4"), folder_ / "cut.mp4");
    fs::copy_file(file(".mp4.index"), folder_ / "cut.mp4.index");
    EXPECT_TRUE((*encoder)->finish());
    EXPECT_FALSE(fs::exists(file(".mp4.index"))) << "a finished video keeps no index";
    fs::rename(folder_ / "cut.mp4", file(".mp4"));
    fs::rename(folder_ / "cut.mp4.index", file(".mp4.index"));
    return frames;
  }

  int indexed_frames() const {
    std::string index = read_file(file(".mp4.index"));
    video_index::Header header;
    std::size_t records_at = 0;
    if (!video_index::read_header(index, header, records_at)) return 0;
    return static_cast<int>((index.size() - records_at) / video_index::kRecordBytes);
  }

  // A stereo WAV file with `frames` frames of sound whose sizes say none.
  void unfinished_wav(const std::string& suffix, int frames) {
    {
      auto writer = WavWriter::create(file(suffix), 2, 48000);
      ASSERT_TRUE(writer);
      ASSERT_TRUE(writer->write_samples(std::vector<float>(static_cast<std::size_t>(frames) * 2, 0.25f)));
      ASSERT_TRUE(writer->write_sizes());
    }
    std::fstream wav(file(suffix), std::ios::in | std::ios::out | std::ios::binary);
    for (std::streamoff at : {4, 64}) {
      wav.seekp(at);
      wav.write("\0\0\0\0", 4);
    }
    wav.close();
    ASSERT_EQ(fs::file_size(file(suffix)), 68u + frames * 8);
  }

  test::ScratchFolder scratch_{"pelko-recovery"};
  fs::path folder_ = scratch_.path() / "Videos" / "Pelko";
};

TEST_F(TakeRecovery, ACrashedTakeIsRebuiltAndGetsItsMetadataFromItsNote) {
  int frames = cut_off_video(45);
  ASSERT_GT(frames, 0);
  unfinished_wav(".mic.wav", 96000);  // 2 s, longer than the picture
  // The note as a region take with a microphone leaves it, cut off in the middle of a line.
  write_file(file(".take"),
             R"({"id":"rec-1700000000000","videoFile":"rec-1700000000000.mp4","width":320,"height":240,"fps":30,)"
             R"("monitor":{"x":100,"y":50,"width":320,"height":240},"captureKind":"region",)"
             R"("crop":{"x":10,"y":20,"width":100,"height":60},"mic":true,"systemAudio":false,)"
             R"("startedAtMs":1700000000000})"
             "\n"
             R"({"firstFrameOffsetMs":120.5})"
             "\n"
             R"({"micOffsetMs":80.25})"
             "\n"
             R"({"pausedAt":300.0})"
             "\n"
             R"({"pause":[300.0,500.0]})"
             "\n"
             R"({"pausedAt":900.0})"
             "\n"
             R"({"pause":[900)");

  ::testing::internal::CaptureStderr();
  RecoveryReport report = recover_takes(folder_);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(report.recovered, std::vector<std::string>{kId});
  EXPECT_TRUE(report.failures.empty());

  // A fast-start video of every frame written.
  json probe = test::probe_video(file(".mp4"));
  ASSERT_FALSE(probe.contains("error")) << probe.dump();
  EXPECT_EQ(test::probed_frames(probe), frames);
  std::string video = read_file(file(".mp4"));
  EXPECT_LT(video.find("moov"), video.find("mdat"));
  // The WAV file says what it holds.
  std::string wav = read_file(file(".mic.wav"));
  auto u32_at = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(wav[at + i]);
    return value;
  };
  EXPECT_EQ(u32_at(64), 96000u * 8);
  EXPECT_EQ(u32_at(4), wav.size() - 8);

  std::string meta_text = read_file(file(".meta.json"));
  auto meta = ordered_json::parse(meta_text);
  std::vector<std::string> keys;
  for (auto it = meta.begin(); it != meta.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "videoFile", "width", "height", "fps", "monitor", "captureKind",
                                            "crop", "mic", "systemAudio", "pauses", "startedAtMs", "durationMs",
                                            "firstFrameOffsetMs", "recovered"}));
  EXPECT_EQ(meta["recovered"], true);
  EXPECT_EQ(meta["width"], 320);
  EXPECT_EQ(meta["fps"], 30);
  EXPECT_EQ(meta["captureKind"], "region");
  EXPECT_EQ(meta["monitor"], (ordered_json{{"x", 100}, {"y", 50}, {"width", 320}, {"height", 240}}));
  EXPECT_EQ(meta["crop"], (ordered_json{{"x", 10}, {"y", 20}, {"width", 100}, {"height", 60}}));
  EXPECT_EQ(meta["mic"], (ordered_json{{"file", kId + ".mic.wav"}, {"offsetMs", 80.25}}));
  EXPECT_EQ(meta["systemAudio"], nullptr);
  EXPECT_EQ(meta["startedAtMs"], 1700000000000u);
  EXPECT_EQ(meta["firstFrameOffsetMs"], 120.5);
  // The longest track: the sound, from 80.25 ms for 2 s; the pause left open closes there.
  EXPECT_EQ(meta["durationMs"], 2080);
  EXPECT_EQ(meta["pauses"], (ordered_json{{300.0, 500.0}, {900.0, 2080.0}}));
  // The pointer track was lost with the process: an empty one stands in.
  EXPECT_EQ(read_file(file(".mouse.json")), R"({"samples":[],"clicks":[],"keys":[]})");
  EXPECT_FALSE(fs::exists(file(".mp4.index")));
  EXPECT_FALSE(fs::exists(file(".take")));

  // Done once: the next start finds nothing to do.
  auto again = recover_takes(folder_);
  EXPECT_TRUE(again.recovered.empty());
  EXPECT_EQ(read_file(file(".meta.json")), meta_text);
}

// A stop that failed after the video was finished leaves the note: the metadata comes from it
// and the video's own index, and the video is not touched.
TEST_F(TakeRecovery, AFinishedVideoWithoutMetadataIsDescribedAndLeftAsItIs) {
  VideoEncoderSettings settings{file(".mp4"), 320, 240, 30, 16'000'000, {}};
  auto encoder = open_video_encoder(settings);
  ASSERT_TRUE(encoder) << encoder.error();
  std::vector<std::uint8_t> pixels(320 * 240 * 4, 0x80);
  for (int i = 0; i < 30; ++i) ASSERT_TRUE((*encoder)->send({pixels.data(), 320, 240, 320 * 4}, i * 33'333'333ns));
  ASSERT_TRUE((*encoder)->finish());
  std::string video = read_file(file(".mp4"));
  write_file(file(".take"), R"({"id":"rec-1700000000000","fps":30,"captureKind":"monitor","startedAtMs":1700000000000})"
                            "\n");
  write_file(file(".mouse.json"), R"({"samples":[[0,1,2,0]],"clicks":[],"keys":[]})");

  auto report = recover_takes(folder_);
  EXPECT_EQ(report.recovered, std::vector<std::string>{kId});
  EXPECT_EQ(read_file(file(".mp4")), video);
  auto meta = json::parse(read_file(file(".meta.json")));
  EXPECT_EQ(meta["width"], 320);
  EXPECT_EQ(meta["height"], 240);
  EXPECT_EQ(meta["monitor"], (json{{"x", 0}, {"y", 0}, {"width", 320}, {"height", 240}}));
  EXPECT_NEAR(meta["durationMs"].get<double>(), 1000, 40);
  EXPECT_EQ(meta["recovered"], true);
  // A pointer track that was written stays.
  EXPECT_EQ(read_file(file(".mouse.json")), R"({"samples":[[0,1,2,0]],"clicks":[],"keys":[]})");
}

TEST_F(TakeRecovery, SideFilesWithNothingToRepairAreRemovedAndOtherFilesLeftAlone) {
  struct Case {
    const char* what;
    std::vector<std::string> files;  // suffixes written
    std::vector<std::string> after;  // suffixes left
  } cases[] = {
      {"a note whose take was cancelled", {".take", ".mp4.index"}, {}},
      {"a note of a take that has its metadata", {".mp4", ".meta.json", ".take"}, {".mp4", ".meta.json"}},
      // Not a take this program was recording: nothing says how to repair it.
      {"a video without metadata or side files", {".mp4"}, {".mp4"}},
  };
  for (const auto& c : cases) {
    for (const auto& suffix : c.files) write_file(file(suffix), "x");
    auto report = recover_takes(folder_);
    EXPECT_TRUE(report.recovered.empty()) << c.what;
    EXPECT_TRUE(report.failures.empty()) << c.what;
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder_)) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected;
    for (const auto& suffix : c.after) expected.push_back(kId + suffix);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected) << c.what;
    for (const auto& suffix : c.after) EXPECT_EQ(read_file(file(suffix)), "x") << c.what;
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
}

TEST_F(TakeRecovery, AVideoThatCannotBeRebuiltIsLeftAsItIsAndReportedOnce) {
  int frames = cut_off_video(20);
  ASSERT_GT(frames, 0);
  struct Case {
    const char* what;
    std::function<void()> damage;
  } cases[] = {
      {"a media-data header cut short", [&] { fs::resize_file(file(".mp4"), 44); }},
      {"an index that is no index", [&] { write_file(file(".mp4.index"), "not an index"); }},
  };
  std::string video = read_file(file(".mp4"));
  std::string index = read_file(file(".mp4.index"));
  for (const auto& c : cases) {
    write_file(file(".mp4"), video);
    write_file(file(".mp4.index"), index);
    write_file(file(".take"), R"({"id":"rec-1700000000000"})"
                              "\n");
    c.damage();
    std::string damaged_video = read_file(file(".mp4"));
    std::string damaged_index = read_file(file(".mp4.index"));

    ::testing::internal::CaptureStderr();
    auto report = recover_takes(folder_);
    std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(report.failures.size(), 1u) << c.what;
    EXPECT_EQ(err, report.failures[0] + "\n") << c.what;
    EXPECT_TRUE(err.starts_with("[pelko] the take " + kId + " cannot be recovered: ")) << err;
    EXPECT_EQ(read_file(file(".mp4")), damaged_video) << c.what;
    EXPECT_EQ(read_file(file(".mp4.index")), damaged_index) << c.what;
    EXPECT_TRUE(fs::exists(file(".take"))) << c.what;
    EXPECT_FALSE(fs::exists(file(".meta.json"))) << c.what;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << "a rebuild left " << entry.path();
    }
  }
}

// Killed just after its first frame: the index names it at once, not half a second later.
TEST_F(TakeRecovery, ATakeKilledAfterItsFirstFrameKeepsIt) {
  ASSERT_EQ(cut_off_video(1), 1);
  auto report = recover_takes(folder_);
  EXPECT_EQ(report.recovered, std::vector<std::string>{kId});
  json probe = test::probe_video(file(".mp4"));
  EXPECT_EQ(test::probed_frames(probe), 1) << probe.dump();
}

}  // namespace
}  // namespace pelko
