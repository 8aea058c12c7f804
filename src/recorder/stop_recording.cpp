#include <cstdio>
#include <thread>

#include "recorder/recorder.h"
#include "recorder/recording_files.h"
#include "recorder/take_note.h"

namespace pelko {

namespace {

using namespace std::chrono_literals;

constexpr auto kCaptureEndWait = 800ms;

// The recording taken out of the state: from here on no recording is active.
Result<std::unique_ptr<ActiveRecording>> take_recording(RecorderState& state) {
  auto active = state.active.lock();
  if (!active) return fail(active.error());
  return std::move(**active);
}

// The next frame finishes the file and ends the capture thread; the capture is asked for one at
// once, since an unchanging screen sends none. When none comes (nothing to show), the caller
// finishes the file itself after the wait.
void wait_for_capture_thread(const RunningCapture& capture) {
  if (!capture.thread) return;
  auto deadline = std::chrono::steady_clock::now() + kCaptureEndWait;
  capture.thread->request_frame();
  (void)capture.thread->wait_ended_until(deadline);
}

std::uint64_t whole_ms_since(std::chrono::steady_clock::time_point start) {
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  return elapsed.count() < 0 ? 0 : static_cast<std::uint64_t>(elapsed.count());
}

// A failed source is no failure of the stop: it is reported on standard error and left out.
std::optional<AudioTrack> finish_audio(std::optional<AudioThread>& audio, const std::string& file,
                                       const std::string& failure_line) {
  if (!audio) return std::nullopt;
  AudioResult result = stop_audio_thread(*audio);
  if (!result) {
    std::string line = failure_line + result.error() + "\n";
    std::fputs(line.c_str(), stderr);
    return std::nullopt;
  }
  return AudioTrack{file, *result};
}

}  // namespace

Result<json> stop_recording(RecorderState& state) {
  auto taken = take_recording(state);
  if (!taken) return fail(taken.error());
  std::unique_ptr<ActiveRecording> recording = std::move(*taken);
  if (!recording) return fail("No recording in progress");
  ActiveRecording& r = *recording;

  std::uint64_t duration_ms = whole_ms_since(r.start);
  r.shared->stop_requested = true;
  wait_for_capture_thread(r.capture);

  // After a failure here the rest still stops, so that every file is finished; what is left
  // running is ended when the recording is dropped.
  std::optional<std::string> failure;
  if (auto finished = finish_remaining_encoder(*r.capture.handler); !finished) failure = finished.error();
  if (auto stopped = stop_screen_capture(r.capture); !stopped && !failure) failure = stopped.error();
  r.tracker_stop->store(true);
  auto track = join_mouse_tracker(r.tracker);
  if (!track && !failure) failure = track.error();
  if (failure) return fail(*failure);

  RecordingMeta meta;
  meta.mic = finish_audio(r.mic, r.id + ".mic.wav", "[pelko] mic capture failed: ");
  meta.system_audio = finish_audio(r.system_audio, r.id + ".sys.wav", "[pelko] system audio capture failed: ");
  {
    std::lock_guard lock(r.shared->pauses_lock);
    meta.pauses = r.shared->pauses;
  }
  {
    // A pause still open at the stop ends with the recording.
    std::lock_guard lock(r.shared->pending_pause_lock);
    if (r.shared->pending_pause_start_ms) {
      meta.pauses.push_back({*r.shared->pending_pause_start_ms, static_cast<double>(duration_ms)});
    }
  }
  {
    std::lock_guard lock(r.shared->first_frame_lock);
    meta.first_frame_offset_ms = r.shared->first_frame_offset_ms.value_or(0.0);
  }
  meta.id = r.id;
  meta.video_file = r.id + ".mp4";
  meta.width = r.width;
  meta.height = r.height;
  meta.fps = r.fps;
  meta.monitor = r.monitor;
  meta.capture_kind = r.capture_kind;
  meta.crop = r.crop;
  meta.started_at_ms = r.started_at_ms;
  meta.duration_ms = duration_ms;

  ordered_json meta_value = meta_json(meta);
  if (auto written = write_text_file(r.folder / (r.id + ".meta.json"), write_json(meta_value, true)); !written) {
    return fail(written.error());
  }
  if (auto saved = write_text_file(r.folder / (r.id + ".mouse.json"), write_mouse_track_json(*track)); !saved) {
    return fail(saved.error());
  }
  // The take is whole: its note is not needed at the next start. (A stop that failed above
  // keeps it, and that start writes what this one could not.)
  if (r.shared->note) {
    std::error_code ignored;
    std::filesystem::remove(r.shared->note->path(), ignored);
  }
  // As every answer, with its keys sorted.
  return json(meta_value);
}

Result<json> pause_recording(RecorderState& state) {
  auto active = state.active.lock();
  if (!active) return fail(active.error());
  if (!**active) return fail("No recording in progress");
  ActiveRecording& recording = ***active;
  // A second pause leaves the first one's start in place.
  if (!recording.shared->paused) {
    double start = elapsed_ms(recording.start);
    {
      std::lock_guard lock(recording.shared->pending_pause_lock);
      recording.shared->pending_pause_start_ms = start;
    }
    recording.shared->paused = true;
    if (recording.shared->note) recording.shared->note->add({{"pausedAt", start}});
  }
  return true;
}

Result<json> resume_recording(RecorderState& state) {
  auto active = state.active.lock();
  if (!active) return fail(active.error());
  if (!**active) return fail("No recording in progress");
  ActiveRecording& recording = ***active;
  if (recording.shared->paused) {
    double end = elapsed_ms(recording.start);
    {
      std::lock_guard pending(recording.shared->pending_pause_lock);
      if (auto start = std::exchange(recording.shared->pending_pause_start_ms, std::nullopt)) {
        std::lock_guard pauses(recording.shared->pauses_lock);
        recording.shared->pauses.push_back({*start, end});
        if (recording.shared->note) recording.shared->note->add({{"pause", ordered_json::array({*start, end})}});
      }
    }
    recording.shared->paused = false;
  }
  return false;
}

bool is_paused(RecorderState& state) {
  auto active = state.active.lock();
  return active && **active && (**active)->shared->paused.load();
}

bool is_recording(RecorderState& state) {
  auto active = state.active.lock();
  return active && **active != nullptr;
}

Result<json> cancel_recording(RecorderState& state) {
  auto taken = take_recording(state);
  if (!taken) return fail(taken.error());
  std::unique_ptr<ActiveRecording> recording = std::move(*taken);
  if (!recording) return nullptr;
  recording->shared->paused = false;
  recording->shared->stop_requested = true;
  wait_for_capture_thread(recording->capture);
  wind_down(*recording);
  for (std::string_view suffix :
       {std::string_view(".mp4"), std::string_view(".mic.wav"), std::string_view(".sys.wav"),
        std::string_view(".meta.json"), std::string_view(".mouse.json"), std::string_view(".webcam.webm"),
        std::string_view(".webcam.json"), kVideoIndexSuffix, kTakeNoteSuffix}) {
    // A file that is not there, or cannot go, is no failure.
    (void)unlink((recording->folder / (recording->id + std::string(suffix))).c_str());
  }
  return nullptr;
}

}  // namespace pelko
