#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/result.h"
#include "platform/audio.h"

namespace pelko {

// One sound source of a recording, as the recorder asks for it.
struct AudioCaptureRequest {
  std::filesystem::path output_path;
  std::optional<std::string> device_name;  // microphone only
  std::chrono::steady_clock::time_point start;
  std::shared_ptr<const std::atomic<bool>> stop;
  bool system = false;  // the default output's sound instead of a microphone
  // Told the first sample's time once it has arrived, on the source's own thread.
  std::function<void(double)> on_first_sample;
};

// Milliseconds from the start instant to the first sample (0 when none arrived), or why the
// source could not be recorded.
using AudioResult = Result<double>;

// Records the source into its WAV file until the stop flag is set.
AudioResult record_audio_source(AudioHost& host, const AudioCaptureRequest& request);

// An audio thread's body on the desktop's sound system. Meant for std::async: the future's
// get() is the join; an exception that escapes is the thread's failure.
AudioResult audio_thread_main(AudioCaptureRequest request);

}  // namespace pelko
