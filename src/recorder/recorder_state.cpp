#include "recorder/recorder_state.h"

#include <system_error>

#include "platform/video_encoder.h"
#include "recorder/mouse_tracker.h"
#include "recordings_folder/recordings_folder.h"

namespace pelko {

RecorderPlatform desktop_recorder_platform() {
  RecorderPlatform platform;
  platform.recordings_folder = resolve_recordings_dir;
  platform.open_window_system = open_window_system;
  platform.capture = desktop_screen_capture();
  platform.open_encoder = open_video_encoder;
  platform.start_tracker = [](std::chrono::steady_clock::time_point start, StopFlag stop,
                              bool keystrokes) -> Result<std::future<MouseTrack>> {
    try {
      return std::async(std::launch::async, mouse_tracker_thread_main, start,
                        std::shared_ptr<const std::atomic<bool>>(std::move(stop)), keystrokes);
    } catch (const std::system_error& error) {
      return fail("Failed to start the mouse tracker thread: " + os_error_text(error.code().value()));
    }
  };
  platform.start_audio = [](AudioCaptureRequest request) -> Result<std::future<AudioResult>> {
    try {
      return std::async(std::launch::async, audio_thread_main, std::move(request));
    } catch (const std::system_error& error) {
      return fail("Failed to start the audio thread: " + os_error_text(error.code().value()));
    }
  };
  return platform;
}

Result<MouseTrack> join_mouse_tracker(std::future<MouseTrack>& tracker) {
  try {
    return tracker.get();
  } catch (...) {
    return fail("mouse tracker panicked");
  }
}

AudioResult stop_audio_thread(AudioThread& audio) {
  audio.stop->store(true);
  try {
    return audio.thread.get();
  } catch (...) {
    return fail("audio thread panicked");
  }
}

void wind_down(ActiveRecording& recording) {
  if (recording.shared) recording.shared->stop_requested = true;
  if (recording.capture.handler) (void)finish_remaining_encoder(*recording.capture.handler);
  if (recording.capture.thread) (void)stop_screen_capture(recording.capture);
  if (recording.tracker_stop) recording.tracker_stop->store(true);
  if (recording.tracker.valid()) (void)join_mouse_tracker(recording.tracker);
  for (auto* audio : {&recording.mic, &recording.system_audio}) {
    if (*audio && (*audio)->thread.valid()) (void)stop_audio_thread(**audio);
  }
}

ActiveRecording::~ActiveRecording() { wind_down(*this); }

}  // namespace pelko
