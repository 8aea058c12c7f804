#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "audio/audio_capture.h"
#include "framework/guarded.h"
#include "platform/capture.h"
#include "platform/display.h"
#include "recorder/capture_handler.h"
#include "recorder/mouse_track.h"
#include "recorder/screen_capture.h"

namespace pelko {

using MonRect = ScreenRect;

using StopFlag = std::shared_ptr<std::atomic<bool>>;

// What recordings run on: the desktop's by default, fakes in tests. The thread starters fail
// with a text when the thread cannot be created.
struct RecorderPlatform {
  std::function<Result<std::filesystem::path>()> recordings_folder;
  std::function<Result<std::unique_ptr<WindowSystem>>()> open_window_system;
  std::shared_ptr<ScreenCapture> capture;
  EncoderFactory open_encoder;
  std::function<Result<std::future<MouseTrack>>(std::chrono::steady_clock::time_point start, StopFlag stop,
                                                bool keystrokes)>
      start_tracker;
  std::function<Result<std::future<AudioResult>>(AudioCaptureRequest request)> start_audio;
};

RecorderPlatform desktop_recorder_platform();

// One audio source's thread and its stop flag.
struct AudioThread {
  StopFlag stop;
  std::future<AudioResult> thread;
};

// The running recording. Its threads end only through the stopping commands; a recording that is
// dropped while they still run (the program ends while recording) stops them itself.
struct ActiveRecording {
  std::string id;
  std::filesystem::path folder;
  std::string capture_kind;
  std::chrono::steady_clock::time_point start;
  RunningCapture capture;
  std::shared_ptr<CaptureShared> shared;
  StopFlag tracker_stop;
  std::future<MouseTrack> tracker;
  std::optional<AudioThread> mic;
  std::optional<AudioThread> system_audio;
  std::uint64_t started_at_ms = 0;
  MonRect monitor;
  std::optional<MonRect> crop;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fps = 0;

  ActiveRecording() = default;
  ActiveRecording(const ActiveRecording&) = delete;
  ActiveRecording& operator=(const ActiveRecording&) = delete;
  ~ActiveRecording();
};

// Joins the tracker thread (its stop flag set first): the track, or "mouse tracker panicked".
Result<MouseTrack> join_mouse_tracker(std::future<MouseTrack>& tracker);

// Sets the thread's stop flag and joins it: its result, or "audio thread panicked".
AudioResult stop_audio_thread(AudioThread& audio);

// Ends whatever of the recording still runs, ignoring every result: finishes the video, stops
// the capture and joins the tracker and the audio threads (each WAV file is finished).
void wind_down(ActiveRecording& recording);

// The running recording, if any.
struct RecorderState {
  explicit RecorderState(RecorderPlatform platform = desktop_recorder_platform()) : platform(std::move(platform)) {}

  RecorderPlatform platform;
  Guarded<std::unique_ptr<ActiveRecording>> active;
};

}  // namespace pelko
