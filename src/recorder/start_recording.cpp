#include <chrono>
#include <cstdio>
#include <system_error>
#include <thread>

#include "recorder/recorder.h"
#include "recorder/recording_files.h"
#include "recorder/sources.h"
#include "recorder/take_note.h"

namespace pelko {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr auto kCaptureSettle = 250ms;

// What is captured, where it lies on the screen and the size of every frame.
struct CaptureTarget {
  CaptureItem item;
  MonRect monitor;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::optional<MonRect> crop;
};

std::int32_t round_down_to_even(std::int32_t value) { return value - value % 2; }

// Frames of an encoder have an even size of at least 2 × 2: an odd side loses its last pixel.
std::uint32_t frame_side(std::int64_t side) { return static_cast<std::uint32_t>(side < 3 ? 2 : side - side % 2); }

Result<std::unique_ptr<WindowSystem>> window_system(RecorderState& state) {
  auto system = state.platform.open_window_system();
  if (!system) return fail(api_failed(system.error()));
  return system;
}

Result<CaptureTarget> window_target(const RecordOptions& options, RecorderState& state) {
  if (!options.window_hwnd) return fail("windowHwnd is required for window mode");
  auto system = window_system(state);
  if (!system) return fail(system.error());
  WindowHandle window = *options.window_hwnd;
  if (!is_capturable_window(**system, window)) return fail("That window is no longer available");
  auto bounds = window_bounds(**system, window);
  if (!bounds) return fail(bounds.error());
  return CaptureTarget{CaptureItem::of_window(window), *bounds, frame_side(bounds->width), frame_side(bounds->height),
                       std::nullopt};
}

Result<CaptureTarget> monitor_target(const RecordOptions& options, RecorderState& state) {
  if (!options.monitor_index) return fail("monitorIndex is required");
  auto system = window_system(state);
  if (!system) return fail(system.error());
  auto monitor = monitor_by_index(**system, *options.monitor_index);
  if (!monitor) return fail(monitor.error());
  auto rects = monitor_rects(**system, *monitor);
  if (!rects) return fail(rects.error());
  auto mode = monitor_mode(**system, *monitor);
  if (!mode) return fail(mode.error());
  CaptureTarget target{CaptureItem::of_monitor(*monitor), rects->monitor, frame_side(mode->width),
                       frame_side(mode->height), std::nullopt};
  if (options.mode != "region") return target;

  // The whole monitor is captured; the studio crops to the region, which lies inside the frame.
  if (!options.region) return fail("region is required for region mode");
  auto w = static_cast<std::int32_t>(target.width);
  auto h = static_cast<std::int32_t>(target.height);
  const MonRect& region = *options.region;
  MonRect crop;
  crop.x = clamp_i32(region.x, 0, w - 2);
  crop.y = clamp_i32(region.y, 0, h - 2);
  crop.width = round_down_to_even(clamp_i32(region.width, 2, w - crop.x));
  crop.height = round_down_to_even(clamp_i32(region.height, 2, h - crop.y));
  target.crop = crop;
  return target;
}

Result<CaptureTarget> choose_target(const RecordOptions& options, RecorderState& state) {
  if (options.mode == "window") return window_target(options, state);
  if (options.mode == "monitor" || options.mode == "region") return monitor_target(options, state);
  return fail("Unknown capture mode: " + options.mode);
}

std::uint32_t clamp_fps(std::uint32_t fps) {
  if (fps < 25) return 24;
  return std::min<std::uint32_t>(fps, 60);
}

// The take's facts as its metadata will hold them, noted before anything records; without a note
// the take still records, only a crash would cost it more.
std::shared_ptr<TakeNote> open_take_note(const fs::path& folder, const std::string& id, const CaptureTarget& target,
                                         std::uint32_t fps, const RecordOptions& options, std::uint64_t started_at_ms) {
  ordered_json facts = ordered_json::object();
  facts["id"] = id;
  facts["videoFile"] = id + ".mp4";
  facts["width"] = target.width;
  facts["height"] = target.height;
  facts["fps"] = fps;
  facts["monitor"] = serialize_mon_rect(target.monitor);
  facts["captureKind"] = options.mode;
  facts["crop"] = target.crop ? serialize_mon_rect(*target.crop) : ordered_json(nullptr);
  facts["mic"] = options.mic;
  facts["systemAudio"] = options.system_audio;
  facts["startedAtMs"] = started_at_ms;
  auto note = TakeNote::create(folder / (id + std::string(kTakeNoteSuffix)), facts);
  if (!note) {
    std::fputs(("[pelko] the take's note cannot be written: " + note.error() + "\n").c_str(), stderr);
    return nullptr;
  }
  return *note;
}

// A start that fails leaves no note behind: its files are no take.
struct NoteUntilStarted {
  std::shared_ptr<TakeNote> note;
  bool started = false;
  ~NoteUntilStarted() {
    std::error_code ignored;
    if (note && !started) fs::remove(note->path(), ignored);
  }
};

// A discarded first attempt ends its own thread and encoder, whatever they report.
void discard(RunningCapture& capture) {
  (void)finish_remaining_encoder(*capture.handler);
  (void)stop_screen_capture(capture);
}

}  // namespace

std::uint64_t now_epoch_ms() {
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

std::int32_t clamp_i32(std::int32_t value, std::int32_t lower, std::int32_t upper) {
  if (value < lower) return lower;
  if (value > upper) return upper;
  return value;
}

Result<json> start_recording(const RecordOptions& options, RecorderState& state, const ExclusionSet* excluded) {
  auto folder = state.platform.recordings_folder();
  if (!folder) return fail(folder.error());
  // Held until the new recording is stored, through the capture start and its settling wait.
  auto active = state.active.lock();
  if (!active) return fail(active.error());
  if (**active) return fail("A recording is already in progress");
  std::error_code created;
  fs::create_directories(*folder, created);
  if (created) return fail(os_error_text(created.value()));

  auto target = choose_target(options, state);
  if (!target) return fail(target.error());
  std::uint32_t fps = clamp_fps(options.fps);
  std::uint64_t started_at_ms = now_epoch_ms();
  std::string id = "rec-" + std::to_string(started_at_ms);
  std::string video_path = (*folder / (id + ".mp4")).string();
  auto start = std::chrono::steady_clock::now();
  auto shared = std::make_shared<CaptureShared>();
  NoteUntilStarted note_guard{open_take_note(*folder, id, *target, fps, options, started_at_ms)};
  shared->note = note_guard.note;

  auto attempt = [&](bool first) {
    return start_screen_capture(*state.platform.capture, target->item, first,
                                make_capture_flags(target->width, target->height, fps, video_path, start, shared),
                                state.platform.open_encoder, excluded);
  };
  // Where the capture border cannot be turned off the first attempt fails or ends at once; the
  // second keeps the system's default.
  auto capture = attempt(true);
  if (capture) {
    std::this_thread::sleep_for(kCaptureSettle);
    if (!capture->thread || capture->thread->has_ended()) {
      discard(*capture);
      capture = attempt(false);
    }
  } else {
    capture = attempt(false);
  }
  if (!capture) return fail(capture.error());

  auto recording = std::make_unique<ActiveRecording>();
  recording->id = id;
  recording->folder = *folder;
  recording->capture_kind = options.mode;
  recording->start = start;
  recording->capture = std::move(*capture);
  recording->shared = shared;
  recording->started_at_ms = started_at_ms;
  recording->monitor = target->monitor;
  recording->crop = target->crop;
  recording->width = target->width;
  recording->height = target->height;
  recording->fps = fps;

  // From here a failure drops `recording`, which stops what has started.
  recording->tracker_stop = std::make_shared<std::atomic<bool>>(false);
  auto tracker = state.platform.start_tracker(start, recording->tracker_stop, options.keystrokes);
  if (!tracker) return fail(tracker.error());
  recording->tracker = std::move(*tracker);

  auto start_audio = [&](const std::string& suffix, std::optional<std::string> device,
                         bool system) -> Result<AudioThread> {
    auto stop = std::make_shared<std::atomic<bool>>(false);
    AudioCaptureRequest request{*folder / (id + suffix), std::move(device), start, stop, system};
    if (auto note = shared->note) {
      std::string key = system ? "systemAudioOffsetMs" : "micOffsetMs";
      request.on_first_sample = [note, key](double ms) { note->add({{key, ms}}); };
    }
    auto thread = state.platform.start_audio(std::move(request));
    if (!thread) return fail(thread.error());
    return AudioThread{stop, std::move(*thread)};
  };
  if (options.mic) {
    auto mic = start_audio(".mic.wav", options.mic_device, false);
    if (!mic) return fail(mic.error());
    recording->mic = std::move(*mic);
  }
  if (options.system_audio) {
    auto system = start_audio(".sys.wav", std::nullopt, true);
    if (!system) return fail(system.error());
    recording->system_audio = std::move(*system);
  }

  **active = std::move(recording);
  note_guard.started = true;
  return id;
}

}  // namespace pelko
