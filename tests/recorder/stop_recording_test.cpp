// Stopping, pausing and cancelling a recording on fakes of the capture, the encoder and the threads.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "recorder/recorder_fixture.h"
#include "recorder/recording_files.h"

namespace pelko {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::Picture;

class StopRecording : public test::RecorderFixture {
 protected:
  std::string start_monitor(json changes = json::object()) {
    auto id = start(monitor_options(std::move(changes)));
    EXPECT_TRUE(id) << id.error();
    return id ? id->get<std::string>() : "";
  }

  static std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  // Frames keep arriving on the capture thread until the capture ends. The first one has been
  // handled when this returns, however busy the machine.
  std::thread keep_delivering() {
    static const Picture picture(1920, 1080, {0x20, 0x40, 0x60, 0xFF});
    EXPECT_TRUE(capture_->deliver(picture.frame(), 0ns));
    return std::thread([this] {
      auto time = 0ns;
      while (capture_->deliver(picture.frame(), time += 33ms)) std::this_thread::sleep_for(5ms);
    });
  }
};

TEST_F(StopRecording, AnswersTheMetadataAndWritesBothFiles) {
  threads_->track.samples = {{0, 10, 20, 0}, {16, 11, 21, 1}};
  threads_->track.clicks = {{16, 11, 21, 0}};
  threads_->track.keys = {{"S", 40, 1}};
  std::string id = start_monitor({{"mic", true}, {"systemAudio", true}});
  std::thread frames = keep_delivering();
  auto meta = stop_recording(*state_);
  frames.join();
  ASSERT_TRUE(meta) << meta.error();
  EXPECT_FALSE(has_recording());

  std::string pretty = read_file(folder_ / (id + ".meta.json"));
  EXPECT_EQ(json::parse(pretty), *meta);
  EXPECT_EQ((*meta)["id"], id);
  EXPECT_EQ((*meta)["videoFile"], id + ".mp4");
  EXPECT_EQ((*meta)["captureKind"], "monitor");
  EXPECT_EQ((*meta)["width"], 1920);
  EXPECT_EQ((*meta)["monitor"], (json{{"x", 0}, {"y", 0}, {"width", 1920}, {"height", 1080}}));
  EXPECT_EQ((*meta)["crop"], nullptr);
  EXPECT_EQ((*meta)["mic"], (json{{"file", id + ".mic.wav"}, {"offsetMs", 12.5}}));
  EXPECT_EQ((*meta)["systemAudio"], (json{{"file", id + ".sys.wav"}, {"offsetMs", 12.5}}));
  EXPECT_EQ(std::to_string((*meta)["startedAtMs"].get<std::uint64_t>()), id.substr(4));
  EXPECT_GT((*meta)["firstFrameOffsetMs"].get<double>(), 0.0);
  EXPECT_EQ(read_file(folder_ / (id + ".mouse.json")),
            R"({"samples":[[0,10,20,0],[16,11,21,1]],"clicks":[{"t":16,"x":11,"y":21,"button":0}],)"
            R"("keys":[{"t":40,"mods":1,"key":"S"}]})");
  // Every thread ended; the frame after the stop finished the file on the capture thread.
  EXPECT_EQ(threads_->running, 0);
  EXPECT_EQ(encoder_->finishes, 1);
  EXPECT_NE(encoder_->finished_on, std::this_thread::get_id());
}

// What a take notes while it runs, for a start after a crash to give it its metadata; a normal
// stop leaves nothing of it.
TEST_F(StopRecording, TheTakesNoteHoldsItsFactsAndTimesUntilANormalStop) {
  std::string id = start_monitor({{"mode", "region"}, {"region", {10, 20, 300, 200}}, {"mic", true}});
  fs::path note = folder_ / (id + ".take");
  EXPECT_EQ(encoder_->settings.index, folder_ / (id + ".mp4.index"));
  std::thread frames = keep_delivering();
  ASSERT_TRUE(pause_recording(*state_));
  ASSERT_TRUE(resume_recording(*state_));
  ASSERT_TRUE(pause_recording(*state_));
  {
    std::lock_guard lock(threads_->mutex);
    ASSERT_EQ(threads_->audio_requests.size(), 1u);
    ASSERT_TRUE(threads_->audio_requests[0].on_first_sample);
    threads_->audio_requests[0].on_first_sample(12.5);
  }

  std::vector<json> lines;
  std::ifstream in(note);
  for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
  ASSERT_EQ(lines.size(), 6u) << read_file(note);
  EXPECT_EQ(lines[0].dump(), json({{"id", id},
                                   {"videoFile", id + ".mp4"},
                                   {"width", 1920},
                                   {"height", 1080},
                                   {"fps", 30},
                                   {"monitor", {{"x", 0}, {"y", 0}, {"width", 1920}, {"height", 1080}}},
                                   {"captureKind", "region"},
                                   {"crop", {{"x", 10}, {"y", 20}, {"width", 300}, {"height", 200}}},
                                   {"mic", true},
                                   {"systemAudio", false},
                                   {"startedAtMs", std::stoull(id.substr(4))}})
                                 .dump());
  EXPECT_TRUE(lines[1].contains("firstFrameOffsetMs")) << lines[1];
  double paused_at = lines[2]["pausedAt"].get<double>();
  EXPECT_EQ(lines[3]["pause"][0].get<double>(), paused_at);
  EXPECT_TRUE(lines[4].contains("pausedAt")) << lines[4];
  EXPECT_EQ(lines[5], (json{{"micOffsetMs", 12.5}}));

  ASSERT_TRUE(stop_recording(*state_));
  frames.join();
  EXPECT_FALSE(fs::exists(note));
}

TEST_F(StopRecording, FinishesTheFileItselfWhenNoFrameComes) {
  // Nothing was ever shown: the capture has no picture to answer the stop's request with.
  std::string id = start_monitor();
  auto began = std::chrono::steady_clock::now();
  auto meta = stop_recording(*state_);
  ASSERT_TRUE(meta) << meta.error();
  EXPECT_GE(std::chrono::steady_clock::now() - began, 800ms);
  EXPECT_EQ(encoder_->finishes, 1);
  EXPECT_EQ(encoder_->finished_on, std::this_thread::get_id());
  EXPECT_EQ(capture_->quits, 1);
  // No frame: no offset, written as a float.
  EXPECT_EQ((*meta)["firstFrameOffsetMs"], 0.0);
  EXPECT_NE(read_file(folder_ / (id + ".meta.json")).find("\"firstFrameOffsetMs\": 0.0"), std::string::npos);
}

TEST_F(StopRecording, FinishesTheFileItselfWhenTheCaptureHasNothingToShowAtTheStop) {
  // A window that was shown, then hidden: the request for a picture gets none.
  capture_->answers_frame_requests = false;
  start_monitor();
  const Picture shown(1920, 1080, {0x10, 0x20, 0x30, 0xFF});
  ASSERT_TRUE(capture_->deliver(shown.frame(), 0ns));
  auto meta = stop_recording(*state_);
  ASSERT_TRUE(meta) << meta.error();
  EXPECT_EQ(capture_->frame_requests, 1);
  EXPECT_EQ(encoder_->finishes, 1);
  EXPECT_EQ(encoder_->finished_on, std::this_thread::get_id());
  EXPECT_EQ(encoder_->frames.size(), 1u);
  EXPECT_EQ(capture_->quits, 1);
}

// A still screen sends no frame of its own: the stop asks the capture for the picture, and the
// frame handler finishes the file with it, running or paused, the video ending on the last change.
TEST_F(StopRecording, AStopOnAStillScreenIsFinishedByTheNextFrameAtOnce) {
  const Picture first(1920, 1080, {0x10, 0x20, 0x30, 0xFF});
  const Picture last(1920, 1080, {0x90, 0x80, 0x70, 0xFF});
  for (bool paused : {false, true}) {
    encoder_->frames.clear();
    encoder_->finishes = 0;
    capture_->frame_requests = 0;
    start_monitor();
    ASSERT_TRUE(capture_->deliver(first.frame(), 0ns));
    ASSERT_TRUE(capture_->deliver(last.frame(), 40ms));
    if (paused) {
      ASSERT_TRUE(pause_recording(*state_));
    }
    auto meta = stop_recording(*state_);
    ASSERT_TRUE(meta) << meta.error();
    EXPECT_EQ(capture_->frame_requests, 1) << paused;
    EXPECT_EQ(encoder_->finishes, 1) << paused;
    EXPECT_NE(encoder_->finished_on, std::this_thread::get_id()) << paused;
    ASSERT_EQ(encoder_->frames.size(), 2u) << paused;
    EXPECT_EQ(encoder_->frames.back().pixels, last.pixels) << paused;
    EXPECT_EQ(encoder_->frames.back().time, 40ms) << paused;
    std::this_thread::sleep_for(2ms);  // a new id
  }
}

TEST_F(StopRecording, PausingTwiceAndResumingOnceGivesOneIntervalFromTheFirstPause) {
  start_monitor();
  auto& recording = active();
  double before_first = elapsed_ms(recording.start);
  EXPECT_EQ(pause_recording(*state_), Result<json>(true));
  std::this_thread::sleep_for(30ms);
  double before_second = elapsed_ms(recording.start);
  EXPECT_EQ(pause_recording(*state_), Result<json>(true));
  EXPECT_TRUE(is_paused(*state_));
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(resume_recording(*state_), Result<json>(false));
  double after_resume = elapsed_ms(recording.start);
  EXPECT_FALSE(is_paused(*state_));
  // Resuming what is not paused changes nothing.
  EXPECT_EQ(resume_recording(*state_), Result<json>(false));

  auto meta = stop_recording(*state_);
  ASSERT_TRUE(meta) << meta.error();
  const json& pauses = (*meta)["pauses"];
  ASSERT_EQ(pauses.size(), 1u) << pauses;
  EXPECT_GE(pauses[0][0].get<double>(), before_first);
  EXPECT_LT(pauses[0][0].get<double>(), before_second);
  EXPECT_GT(pauses[0][1].get<double>(), before_second);
  EXPECT_LE(pauses[0][1].get<double>(), after_resume);
}

TEST_F(StopRecording, APauseOpenAtTheStopEndsAtTheDurationWhichCountsPausedTime) {
  start_monitor();
  std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(pause_recording(*state_));
  ASSERT_TRUE(resume_recording(*state_));
  ASSERT_TRUE(pause_recording(*state_));
  std::this_thread::sleep_for(200ms);
  auto meta = stop_recording(*state_);
  ASSERT_TRUE(meta) << meta.error();
  const json& pauses = (*meta)["pauses"];
  ASSERT_EQ(pauses.size(), 2u) << pauses;
  auto duration = (*meta)["durationMs"].get<std::uint64_t>();
  EXPECT_EQ(pauses[1][1].get<double>(), static_cast<double>(duration));
  EXPECT_TRUE(pauses[1][1].is_number_float());
  EXPECT_GE(duration, 300u);
  // The duration is truncated to whole milliseconds.
  EXPECT_GE(pauses[1][1].get<double>() - pauses[1][0].get<double>(), 199.0);
}

TEST_F(StopRecording, FramesWhilePausedDoNotStampTheFirstFrame) {
  start_monitor();
  ASSERT_TRUE(pause_recording(*state_));
  Picture picture(1920, 1080, {0, 0, 0, 0xFF});
  ASSERT_TRUE(capture_->deliver(picture.frame(), 1s));
  std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(resume_recording(*state_));
  double resumed = elapsed_ms(active().start);
  ASSERT_TRUE(capture_->deliver(picture.frame(), 2s));
  auto meta = stop_recording(*state_);
  ASSERT_TRUE(meta) << meta.error();
  EXPECT_GE((*meta)["firstFrameOffsetMs"].get<double>(), resumed);
  EXPECT_EQ(encoder_->frames.size(), 1u);
}

TEST_F(StopRecording, WithoutARecording) {
  EXPECT_EQ(stop_recording(*state_), Result<json>(fail("No recording in progress")));
  EXPECT_EQ(pause_recording(*state_), Result<json>(fail("No recording in progress")));
  EXPECT_EQ(resume_recording(*state_), Result<json>(fail("No recording in progress")));
  EXPECT_EQ(cancel_recording(*state_), Result<json>(nullptr));
  EXPECT_FALSE(is_paused(*state_));
  EXPECT_FALSE(is_recording(*state_));
  // Stopped once, it is gone.
  start_monitor();
  EXPECT_TRUE(is_recording(*state_));
  ASSERT_TRUE(stop_recording(*state_));
  EXPECT_FALSE(is_recording(*state_));
  EXPECT_EQ(stop_recording(*state_), Result<json>(fail("No recording in progress")));
}

TEST_F(StopRecording, APoisonedStateFailsTheCommandsAndReadsAsNotRecording) {
  start_monitor();
  ASSERT_TRUE(pause_recording(*state_));
  poison();
  for (auto command : {stop_recording, pause_recording, resume_recording, cancel_recording}) {
    EXPECT_EQ(command(*state_), Result<json>(fail("state poisoned")));
  }
  EXPECT_FALSE(is_paused(*state_));
  EXPECT_FALSE(is_recording(*state_));
}

TEST_F(StopRecording, AFailedAudioSourceIsReportedAndLeftOut) {
  threads_->audio_results[".mic.wav"] = fail("device unplugged");
  threads_->audio_panics.insert(".sys.wav");
  start_monitor({{"mic", true}, {"systemAudio", true}});
  ::testing::internal::CaptureStderr();
  auto meta = stop_recording(*state_);
  std::string errors = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(meta) << meta.error();
  EXPECT_EQ((*meta)["mic"], nullptr);
  EXPECT_EQ((*meta)["systemAudio"], nullptr);
  EXPECT_NE(errors.find("[pelko] mic capture failed: device unplugged\n"), std::string::npos) << errors;
  EXPECT_NE(errors.find("[pelko] system audio capture failed: audio thread panicked\n"), std::string::npos) << errors;
}

TEST_F(StopRecording, AFailureStillStopsEveryThreadAndWritesNoFiles) {
  struct Case {
    const char* what;
    std::optional<std::string> finish_error;
    bool tracker_panics;
    std::string error;
  };
  const Case cases[] = {
      {"the encoder cannot finish", "cannot write the index", false, "cannot write the index"},
      {"the tracker panicked", std::nullopt, true, "mouse tracker panicked"},
      {"the first failure wins", "cannot write the index", true, "cannot write the index"},
  };
  for (const auto& c : cases) {
    encoder_->finish_error = c.finish_error;
    threads_->tracker_panics = c.tracker_panics;
    std::string id = start_monitor({{"mic", true}, {"systemAudio", true}});
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(stop_recording(*state_), Result<json>(fail(c.error))) << c.what;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.what;
    EXPECT_FALSE(is_recording(*state_)) << c.what;
    EXPECT_EQ(threads_->running, 0) << c.what;
    EXPECT_FALSE(fs::exists(folder_ / (id + ".meta.json"))) << c.what;
    EXPECT_FALSE(fs::exists(folder_ / (id + ".mouse.json"))) << c.what;
    // The next start writes what this stop could not.
    EXPECT_TRUE(fs::exists(folder_ / (id + ".take"))) << c.what;
    std::this_thread::sleep_for(2ms);  // a new id
  }
}

TEST_F(StopRecording, AMetadataFileThatCannotBeWrittenFailsTheStopWithoutATrack) {
  std::string id = start_monitor();
  fs::create_directory(folder_ / (id + ".meta.json"));
  auto meta = stop_recording(*state_);
  ASSERT_FALSE(meta);
  EXPECT_EQ(meta.error(), os_error_text(EISDIR));
  EXPECT_FALSE(fs::exists(folder_ / (id + ".mouse.json")));
  EXPECT_FALSE(is_recording(*state_));
}

TEST_F(StopRecording, CancelDeletesTheRecordingsFilesButNotTheProject) {
  std::string id = start_monitor({{"mic", true}, {"systemAudio", true}, {"keystrokes", true}});
  ASSERT_TRUE(pause_recording(*state_));
  const char* removed[] = {".mp4",         ".mic.wav",     ".sys.wav",   ".meta.json", ".mouse.json",
                           ".webcam.webm", ".webcam.json", ".mp4.index", ".take"};
  for (const char* suffix : removed) std::ofstream(folder_ / (id + suffix)) << "x";
  std::ofstream(folder_ / (id + ".project.json")) << "{}";
  std::ofstream(folder_ / (id + ".media-1700000000000.png")) << "png";

  EXPECT_EQ(cancel_recording(*state_), Result<json>(nullptr));
  for (const char* suffix : removed) EXPECT_FALSE(fs::exists(folder_ / (id + suffix))) << suffix;
  EXPECT_TRUE(fs::exists(folder_ / (id + ".project.json")));
  EXPECT_TRUE(fs::exists(folder_ / (id + ".media-1700000000000.png")));
  EXPECT_FALSE(is_recording(*state_));
  EXPECT_EQ(threads_->running, 0);
  EXPECT_EQ(encoder_->finishes, 1);
  EXPECT_EQ(capture_->quits, 1);
  // A cancelled recording can be followed by a new one.
  EXPECT_TRUE(start(monitor_options()));
}

}  // namespace
}  // namespace pelko
