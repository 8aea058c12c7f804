// Real recordings on the X server of scripts/desktop-session, read back with ffprobe and ffmpeg.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "recorder/recorder.h"
// X11 test clients: Xlib's macros come after the program's headers.
#include "recorder/media_probe.h"
#include "support/scratch.h"
#include "support/x11_client.h"

namespace pelko {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::PaintedWindow;
using test::Rgb;

class RecordingOnDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display (run inside scripts/desktop-session)";
    if (test::run_program({"ffprobe", "-version"}).exit_code != 0) GTEST_SKIP() << "ffprobe is not installed";
    scratch_.emplace("pelko-recording");
    folder_ = scratch_->path();
    state_.platform.recordings_folder = [this]() -> Result<fs::path> { return folder_; };
  }

  void TearDown() override { scratch_.reset(); }

  Result<std::string> start(json options) {
    const json defaults = {{"fps", 30}, {"mic", false}, {"systemAudio", false}};
    for (const auto& [key, value] : defaults.items()) {
      if (!options.contains(key)) options[key] = value;
    }
    auto read = read_record_options(options);
    if (!read) return fail(read.error());
    auto id = start_recording(*read, state_, &excluded_);
    if (!id) return fail(id.error());
    return id->get<std::string>();
  }

  // Stops the recording and answers its video file.
  fs::path finish(const std::string& id) {
    auto meta = stop_recording(state_);
    EXPECT_TRUE(meta) << meta.error();
    if (meta) meta_ = *meta;
    return folder_ / (id + ".mp4");
  }

  // Records the first monitor for a second while a window animates; the probe of the video.
  json record_monitor_while_animating(json options = {{"mode", "monitor"}, {"monitorIndex", 1}}) {
    PaintedWindow animation({.x = 100, .y = 100, .width = 300, .height = 200, .animated = true});
    auto id = start(std::move(options));
    EXPECT_TRUE(id) << id.error();
    if (!id) return json{{"error", id.error()}};
    std::this_thread::sleep_for(1s);
    return test::probe_video(finish(*id));
  }

  // About one frame per turn from the first frame to the stop; a busy machine may lose a few.
  void expect_every_turn_a_frame(const json& probe, const std::string& what) {
    int frames = test::probed_frames(probe);
    double expected = test::expected_frames(meta_);
    EXPECT_GE(frames, 0.6 * expected) << what << ": " << probe.dump() << " " << meta_.dump();
    EXPECT_LE(frames, 1.1 * expected + 2) << what << ": " << probe.dump() << " " << meta_.dump();
  }

  std::optional<test::ScratchFolder> scratch_;
  fs::path folder_;
  json meta_;
  ExclusionSet excluded_;
  RecorderState state_;
};

TEST_F(RecordingOnDesktop, RecordsAMonitorAsH264) {
  PaintedWindow animation({.x = 100, .y = 100, .width = 400, .height = 300, .animated = true});
  auto id = start({{"mode", "monitor"}, {"monitorIndex", 1}});
  ASSERT_TRUE(id) << id.error();
  std::this_thread::sleep_for(2s);
  json probe = test::probe_video(finish(*id));
  ASSERT_FALSE(probe.contains("error")) << probe.dump();
  const json& stream = probe["streams"][0];
  EXPECT_EQ(stream["codec_name"], "h264");
  EXPECT_EQ(stream["width"], 1920);
  EXPECT_EQ(stream["height"], 1080);
  EXPECT_EQ(stream["sample_aspect_ratio"], "1:1");
  // About 2 s at 30 frames a second while the window keeps changing.
  int frames = std::stoi(stream["nb_read_frames"].get<std::string>());
  EXPECT_GE(frames, 40);
  EXPECT_LE(frames, 75);
  double duration = std::stod(probe["format"]["duration"].get<std::string>());
  EXPECT_NEAR(duration, 2.0, 0.5);
}

TEST_F(RecordingOnDesktop, RecordsTheWholeMonitorForARegion) {
  PaintedWindow animation({.x = 300, .y = 300, .width = 200, .height = 200, .animated = true});
  auto id = start({{"mode", "region"}, {"monitorIndex", 1}, {"region", {301, 301, 401, 301}}});
  ASSERT_TRUE(id) << id.error();
  {
    auto active = state_.active.lock();
    EXPECT_EQ((**active)->crop, (MonRect{301, 301, 400, 300}));
  }
  std::this_thread::sleep_for(1s);
  json probe = test::probe_video(finish(*id));
  ASSERT_FALSE(probe.contains("error")) << probe.dump();
  EXPECT_EQ(probe["streams"][0]["width"], 1920);
  EXPECT_EQ(probe["streams"][0]["height"], 1080);
}

TEST_F(RecordingOnDesktop, RecordsAWindowAtItsEvenSizeAndKeepsThatSize) {
  PaintedWindow window({.x = 200, .y = 150, .width = 301, .height = 201, .colour = 0x0000FF, .managed = true});
  std::this_thread::sleep_for(300ms);
  auto id = start({{"mode", "window"}, {"windowHwnd", window.id()}});
  ASSERT_TRUE(id) << id.error();
  std::this_thread::sleep_for(500ms);
  // Larger: the frames are cut to the start size.
  ASSERT_TRUE(window.resize(500, 400)) << "the window did not take its new size";
  std::this_thread::sleep_for(500ms);
  json probe = test::probe_video(finish(*id));
  ASSERT_FALSE(probe.contains("error")) << probe.dump();
  EXPECT_EQ(probe["streams"][0]["width"], 300);
  EXPECT_EQ(probe["streams"][0]["height"], 200);
  auto frames = test::decode_frames(folder_ / (*id + ".mp4"), 0, 0, 300, 200);
  ASSERT_FALSE(frames.empty());
  // The window's own blue, without its decorations or anything around it.
  for (std::size_t pixel : {std::size_t{0}, std::size_t{299}, std::size_t{200 * 300 - 1}}) {
    EXPECT_TRUE(test::close_to(frames.front()[pixel], {0, 0, 255})) << pixel;
    EXPECT_TRUE(test::close_to(frames.back()[pixel], {0, 0, 255})) << pixel;
  }
}

TEST_F(RecordingOnDesktop, LeavesExcludedWindowsOutOfTheFrames) {
  PaintedWindow below({.x = 600, .y = 400, .width = 400, .height = 300, .colour = 0x00FF00});
  PaintedWindow animation({.x = 1200, .y = 100, .width = 200, .height = 200, .animated = true});
  PaintedWindow hidden({.x = 700, .y = 450, .width = 200, .height = 150, .colour = 0xFF0000});
  excluded_.add("launcher", hidden.id());
  auto id = start({{"mode", "monitor"}, {"monitorIndex", 1}});
  ASSERT_TRUE(id) << id.error();
  std::this_thread::sleep_for(1s);
  auto frames = test::decode_frames(finish(*id), 700, 450, 200, 150);
  ASSERT_GE(frames.size(), 10u);
  for (const auto& frame : frames) {
    // What lies beneath shows where the excluded window is.
    EXPECT_TRUE(test::close_to(frame[0], {0, 255, 0}));
    EXPECT_TRUE(test::close_to(frame[75 * 200 + 100], {0, 255, 0}));
    EXPECT_TRUE(test::close_to(frame.back(), {0, 255, 0}));
  }
}

TEST_F(RecordingOnDesktop, HandlesThatNameNoWindowCostNoFrames) {
  unsigned long gone = 0;
  {
    PaintedWindow destroyed({.x = 50, .y = 50, .width = 100, .height = 100});
    gone = destroyed.id();
  }
  struct Case {
    const char* what;
    std::uint64_t handle;
  };
  const Case cases[] = {
      {"a destroyed window", gone},
      {"a window of the headless shell", (std::uint64_t{1} << 32) + 2},
  };
  for (const auto& c : cases) {
    excluded_.add("gone", c.handle);
    json probe = record_monitor_while_animating();
    ASSERT_FALSE(probe.contains("error")) << c.what << ": " << probe.dump();
    expect_every_turn_a_frame(probe, c.what);
  }
}

// A screen that rests until the stop sends no frame of its own: the stop still ends on a
// playable file whose last frame shows the screen as it was at the stop.
TEST_F(RecordingOnDesktop, AStopOnAStillScreenFinishesTheFileOnTheScreenAtTheStop) {
  PaintedWindow first({.x = 400, .y = 300, .width = 320, .height = 240, .colour = 0x2040E0});
  auto id = start({{"mode", "monitor"}, {"monitorIndex", 1}});
  ASSERT_TRUE(id) << id.error();
  std::this_thread::sleep_for(400ms);
  // One change, then nothing until the stop.
  PaintedWindow second({.x = 400, .y = 300, .width = 320, .height = 240, .colour = 0xE0A010});
  std::this_thread::sleep_for(700ms);
  fs::path video = finish(*id);
  json probe = test::probe_video(video);
  ASSERT_FALSE(probe.contains("error")) << probe.dump();
  EXPECT_GE(test::probed_frames(probe), 2) << probe.dump();
  auto frames = test::decode_frames(video, 400, 300, 320, 240);
  ASSERT_GE(frames.size(), 2u);
  EXPECT_TRUE(test::close_to(frames.front()[120 * 320 + 160], {0x20, 0x40, 0xE0}));
  for (std::size_t pixel : {std::size_t{0}, std::size_t{120 * 320 + 160}, std::size_t{240 * 320 - 1}}) {
    EXPECT_TRUE(test::close_to(frames.back()[pixel], {0xE0, 0xA0, 0x10})) << pixel;
  }
}

double probed_duration(const fs::path& file) {
  auto output = test::run_program(
      {"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "default=nw=1:nk=1", file.string()});
  return output.exit_code == 0 ? std::stod(output.output) : -1;
}

std::uint32_t riff_size(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char header[8] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  return header[4] | header[5] << 8 | header[6] << 16 | static_cast<std::uint32_t>(header[7]) << 24;
}

TEST_F(RecordingOnDesktop, RecordsThreeSecondsWithBothSoundsAndStops) {
  if (std::getenv("PULSE_SERVER") == nullptr) GTEST_SKIP() << "no sound server (run inside scripts/desktop-session)";
  PaintedWindow animation({.x = 500, .y = 500, .width = 300, .height = 200, .animated = true});
  auto id = start({{"mode", "monitor"}, {"monitorIndex", 1}, {"mic", true}, {"systemAudio", true}});
  ASSERT_TRUE(id) << id.error();
  std::this_thread::sleep_for(3s);
  auto meta = stop_recording(state_);
  ASSERT_TRUE(meta) << meta.error();

  json probe = test::probe_video(folder_ / (*meta)["videoFile"].get<std::string>());
  ASSERT_FALSE(probe.contains("error")) << probe.dump();
  EXPECT_NEAR(std::stod(probe["format"]["duration"].get<std::string>()), 3.0, 0.5);
  EXPECT_EQ(probe["streams"][0]["width"], (*meta)["width"]);
  EXPECT_EQ(probe["streams"][0]["height"], (*meta)["height"]);
  EXPECT_NEAR((*meta)["durationMs"].get<double>(), 3250.0, 400.0);
  EXPECT_GT((*meta)["firstFrameOffsetMs"].get<double>(), 0.0);
  EXPECT_LT((*meta)["firstFrameOffsetMs"].get<double>(), 500.0);

  for (const char* source : {"mic", "systemAudio"}) {
    ASSERT_TRUE((*meta)[source].is_object()) << source << ": " << meta->dump();
    fs::path wav = folder_ / (*meta)[source]["file"].get<std::string>();
    // Finished: the header counts every byte of the file.
    EXPECT_EQ(riff_size(wav), fs::file_size(wav) - 8) << source;
    // The first sample came within the recording (an idle null sink can be slow to start), and
    // the file holds the sound from there until the stop, which ends the sources a little after
    // it measured the duration.
    double offset = (*meta)[source]["offsetMs"].get<double>();
    double duration_ms = (*meta)["durationMs"].get<double>();
    EXPECT_GE(offset, 0.0) << source;
    EXPECT_LT(offset, duration_ms) << source;
    double expected_s = (duration_ms - offset) / 1000;
    double probed_s = probed_duration(wav);
    EXPECT_GT(probed_s, expected_s - 0.1) << source;
    EXPECT_LT(probed_s, expected_s + 1.0) << source;
  }
  std::ifstream meta_file(folder_ / (*id + ".meta.json"));
  EXPECT_EQ(json::parse(meta_file), *meta);
  std::ifstream track_file(folder_ / (*id + ".mouse.json"));
  json track = json::parse(track_file);
  EXPECT_GE(track["samples"].size(), 1u);
}

// A display mode of odd size, on an X server of its own.
class RecordingOnAnOddScreen : public RecordingOnDesktop {
 protected:
  static void SetUpTestSuite() {
    if (const char* display = std::getenv("DISPLAY")) saved_display_ = display;
    if (saved_display_.empty()) return;
    display_ = test::free_display(200, 250);
    if (display_.empty()) return;
    xvfb_ = test::spawn(
        {"Xvfb", display_, "-screen", "0", "1853x1011x24", "+extension", "RANDR", "-nolisten", "tcp", "-noreset"});
    bool up = test::wait_until(
        [] {
          ::Display* probe = XOpenDisplay(display_.c_str());
          if (probe != nullptr) XCloseDisplay(probe);
          return probe != nullptr;
        },
        std::chrono::seconds(15));
    if (up) setenv("DISPLAY", display_.c_str(), 1);
  }

  static void TearDownTestSuite() {
    test::stop(xvfb_);
    if (!saved_display_.empty()) setenv("DISPLAY", saved_display_.c_str(), 1);
  }

  void SetUp() override {
    if (saved_display_.empty()) GTEST_SKIP() << "no X display (run inside scripts/desktop-session)";
    if (std::getenv("DISPLAY") != display_) GTEST_SKIP() << "Xvfb did not start on " << display_;
    RecordingOnDesktop::SetUp();
  }

  static inline std::string saved_display_;
  static inline std::string display_;
  static inline pid_t xvfb_ = -1;
};

TEST_F(RecordingOnAnOddScreen, RecordsMonitorsAndRegionsAtTheEvenSizeBelow) {
  const json cases[] = {
      {{"mode", "monitor"}, {"monitorIndex", 1}},
      {{"mode", "region"}, {"monitorIndex", 1}, {"region", {1800, 900, 100, 200}}},
  };
  for (const json& options : cases) {
    json probe = record_monitor_while_animating(options);
    ASSERT_FALSE(probe.contains("error")) << options << ": " << probe.dump();
    EXPECT_EQ(probe["streams"][0]["width"], 1852) << options;
    EXPECT_EQ(probe["streams"][0]["height"], 1010) << options;
    EXPECT_EQ(meta_["monitor"], (json{{"x", 0}, {"y", 0}, {"width", 1853}, {"height", 1011}})) << options;
    expect_every_turn_a_frame(probe, options.dump());
  }
  EXPECT_EQ(meta_["crop"], (json{{"x", 1800}, {"y", 900}, {"width", 52}, {"height", 110}}));
}

}  // namespace
}  // namespace pelko
