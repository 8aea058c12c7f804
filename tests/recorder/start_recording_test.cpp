// Starting a recording on fakes of the window system, the capture, the encoder and the threads.
#include <gtest/gtest.h>

#include <cstdlib>

#include "recorder/recorder_fixture.h"

namespace pelko {
namespace {

using test::FakeWindow;
using test::kWindow;

using StartRecording = test::RecorderFixture;

TEST_F(StartRecording, ClampsTheFrameRate) {
  const std::pair<int, std::uint32_t> cases[] = {{0, 24}, {24, 24}, {25, 25}, {30, 30}, {60, 60}, {120, 60}};
  for (auto [requested, recorded] : cases) {
    ASSERT_TRUE(start(monitor_options({{"fps", requested}}))) << requested;
    EXPECT_EQ(active().fps, recorded) << requested;
    EXPECT_EQ(encoder_->settings.fps, recorded) << requested;
    EXPECT_EQ(capture_->attempts.back().settings.min_update_interval,
              std::chrono::nanoseconds(1'000'000'000 / recorded));
    drop();
  }
}

TEST_F(StartRecording, CropsTheRegionToTheMonitor) {
  struct Case {
    MonRect region;
    MonRect crop;
  };
  const Case cases[] = {
      {{-50, 10, 4000, 301}, {0, 10, 1920, 300}},
      {{1919, 1079, 1, 1}, {1918, 1078, 2, 2}},
      {{100, 200, 641, 481}, {100, 200, 640, 480}},
      {{1917, 0, 500, 7}, {1917, 0, 2, 6}},
  };
  for (const auto& c : cases) {
    json region = {c.region.x, c.region.y, c.region.width, c.region.height};
    ASSERT_TRUE(start(monitor_options({{"mode", "region"}, {"region", region}})));
    EXPECT_EQ(active().crop, c.crop) << region;
    // The whole monitor is captured.
    EXPECT_EQ(active().width, 1920u);
    EXPECT_EQ(active().height, 1080u);
    EXPECT_EQ(active().monitor, (MonRect{0, 0, 1920, 1080}));
    EXPECT_EQ(active().capture_kind, "region");
    drop();
  }
}

TEST_F(StartRecording, CapturesAWindowAtAnEvenSize) {
  struct Case {
    ScreenRect rect;
    std::uint32_t width, height;
  };
  const Case cases[] = {
      {{40, 50, 301, 201}, 300, 200}, {{0, 0, 1, 1}, 2, 2}, {{5, 5, 2, 3}, 2, 2}, {{5, 5, 640, 480}, 640, 480}};
  for (const auto& c : cases) {
    windows_->window_table[kWindow].rect = c.rect;
    ASSERT_TRUE(
        start({{"mode", "window"}, {"windowHwnd", kWindow}, {"fps", 60}, {"mic", false}, {"systemAudio", false}}));
    EXPECT_EQ(active().width, c.width);
    EXPECT_EQ(active().height, c.height);
    EXPECT_EQ(active().monitor, c.rect);
    EXPECT_EQ(active().crop, std::nullopt);
    EXPECT_EQ(capture_->attempts.back().item.kind, CaptureItem::Kind::window);
    EXPECT_EQ(capture_->attempts.back().item.window, kWindow);
    EXPECT_EQ(encoder_->settings.width, c.width);
    EXPECT_EQ(encoder_->settings.height, c.height);
    drop();
  }
}

TEST_F(StartRecording, CapturesTheChosenMonitorAtItsModeSize) {
  windows_->monitor_table[12].mode = DisplayMode{2560, 2048};  // scaled: the mode differs from the rectangle
  ASSERT_TRUE(start(monitor_options({{"monitorIndex", 2}, {"region", {1, 2, 3, 4}}, {"windowHwnd", kWindow}})));
  EXPECT_EQ(capture_->attempts.back().item.kind, CaptureItem::Kind::monitor);
  EXPECT_EQ(capture_->attempts.back().item.monitor, 12u);
  EXPECT_EQ(active().monitor, (MonRect{1920, 0, 1280, 1024}));
  EXPECT_EQ(active().width, 2560u);
  EXPECT_EQ(active().height, 2048u);
  EXPECT_EQ(active().crop, std::nullopt);
}

TEST_F(StartRecording, RoundsAnOddModeDownToAnEvenFrameForMonitorsAndRegions) {
  struct Case {
    DisplayMode mode;
    const char* kind;
    std::uint32_t width, height;
    std::optional<MonRect> crop;
  };
  const Case cases[] = {
      {{1853, 1011}, "monitor", 1852, 1010, std::nullopt},
      // The crop stays inside the even frame.
      {{1853, 1011}, "region", 1852, 1010, MonRect{1850, 0, 2, 1010}},
      {{1, 1}, "monitor", 2, 2, std::nullopt},
  };
  for (const auto& c : cases) {
    windows_->monitor_table[11].mode = c.mode;
    ASSERT_TRUE(start(monitor_options({{"mode", c.kind}, {"region", {1852, -5, 9, 2000}}}))) << c.kind;
    EXPECT_EQ(active().width, c.width) << c.kind;
    EXPECT_EQ(active().height, c.height) << c.kind;
    EXPECT_EQ(encoder_->settings.width, c.width) << c.kind;
    EXPECT_EQ(encoder_->settings.height, c.height) << c.kind;
    EXPECT_EQ(active().crop, c.crop) << c.kind;
    EXPECT_EQ(active().monitor, (MonRect{0, 0, 1920, 1080})) << c.kind;
    drop();
  }
}
TEST_F(StartRecording, AnswersTheFirstFailingCheck) {
  struct Case {
    const char* what;
    json options;
    std::string error;
  };
  const Case cases[] = {
      {"mode compared exactly", monitor_options({{"mode", "Monitor"}}), "Unknown capture mode: Monitor"},
      {"window mode reads no monitor index",
       {{"mode", "window"}, {"monitorIndex", 1}, {"fps", 30}, {"mic", false}, {"systemAudio", false}},
       "windowHwnd is required for window mode"},
      {"a window that is gone",
       {{"mode", "window"}, {"windowHwnd", 77}, {"fps", 30}, {"mic", false}, {"systemAudio", false}},
       "That window is no longer available"},
      {"monitor mode without an index", monitor_options({{"monitorIndex", nullptr}}), "monitorIndex is required"},
      {"the monitor is looked up before the region", monitor_options({{"mode", "region"}, {"monitorIndex", 0}}),
       "The monitor index must be greater than zero."},
      {"no such monitor", monitor_options({{"monitorIndex", 3}}), "Failed to find the specified monitor."},
      {"region mode without a region", monitor_options({{"mode", "region"}}), "region is required for region mode"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(start(c.options), Result<json>(fail(c.error))) << c.what;
    EXPECT_FALSE(has_recording()) << c.what;
  }
  EXPECT_TRUE(capture_->attempts.empty());
  EXPECT_EQ(threads_->running, 0);
}

TEST_F(StartRecording, ASecondStartLeavesTheFirstRecordingAlone) {
  auto first = start(monitor_options());
  ASSERT_TRUE(first);
  EXPECT_EQ(start(monitor_options({{"mode", "nonsense"}})), Result<json>(fail("A recording is already in progress")));
  EXPECT_EQ(active().id, first->get<std::string>());
  EXPECT_EQ(capture_->attempts.size(), 1u);
  EXPECT_FALSE(active().capture.thread->has_ended());
  EXPECT_EQ(capture_->quits, 0);
  EXPECT_EQ(threads_->running, 1);
}

TEST_F(StartRecording, NamesTheRecordingAndItsFilesByItsStartTime) {
  std::uint64_t before = now_epoch_ms();
  auto id = start(monitor_options({{"mic", true}, {"micDevice", "USB Mic"}, {"systemAudio", true}}));
  std::uint64_t after = now_epoch_ms();
  ASSERT_TRUE(id);
  std::string digits = id->get<std::string>().substr(4);
  EXPECT_EQ(id->get<std::string>().substr(0, 4), "rec-");
  EXPECT_EQ(std::to_string(active().started_at_ms), digits);
  EXPECT_GE(active().started_at_ms, before);
  EXPECT_LE(active().started_at_ms, after);
  EXPECT_EQ(encoder_->settings.output, folder_ / ("rec-" + digits + ".mp4"));
  ASSERT_EQ(threads_->audio_requests.size(), 2u);
  const auto& mic = threads_->audio_requests[0];
  const auto& system = threads_->audio_requests[1];
  EXPECT_EQ(mic.output_path, folder_ / ("rec-" + digits + ".mic.wav"));
  EXPECT_EQ(mic.device_name, "USB Mic");
  EXPECT_FALSE(mic.system);
  EXPECT_EQ(system.output_path, folder_ / ("rec-" + digits + ".sys.wav"));
  EXPECT_EQ(system.device_name, std::nullopt);
  EXPECT_TRUE(system.system);
  EXPECT_EQ(mic.start, active().start);
  EXPECT_TRUE(std::filesystem::is_directory(folder_));
}

TEST_F(StartRecording, StartsOnlyTheThreadsAskedFor) {
  ASSERT_TRUE(start(monitor_options({{"micDevice", "USB Mic"}})));
  EXPECT_TRUE(threads_->audio_requests.empty());
  EXPECT_FALSE(active().mic);
  EXPECT_FALSE(active().system_audio);
  EXPECT_EQ(threads_->running, 1);
  EXPECT_EQ(threads_->tracker_keystrokes, std::vector<bool>{false});
  drop();
  EXPECT_EQ(threads_->running, 0);

  ASSERT_TRUE(start(monitor_options({{"keystrokes", true}})));
  EXPECT_EQ(threads_->tracker_keystrokes, (std::vector<bool>{false, true}));
}

TEST_F(StartRecording, RetriesTheCaptureOnceWithTheDefaultBorder) {
  struct Case {
    const char* what;
    std::deque<std::optional<std::string>> outcomes;
    std::deque<bool> ends_at_once;
    std::size_t attempts;
    std::optional<std::string> error;
  };
  const std::string border = "Graphics capture error: Toggling the capture border is not supported";
  const Case cases[] = {
      {"the first attempt runs", {std::nullopt}, {false}, 1, std::nullopt},
      {"the first attempt is refused", {border, std::nullopt}, {false}, 2, std::nullopt},
      {"the first capture ends within the wait", {std::nullopt, std::nullopt}, {true, false}, 2, std::nullopt},
      {"both refused: the second error", {border, "second failure"}, {}, 2, "second failure"},
      {"no third attempt", {std::nullopt, "second failure"}, {true}, 2, "second failure"},
  };
  for (const auto& c : cases) {
    capture_->attempts.clear();
    capture_->outcomes = c.outcomes;
    capture_->ends_at_once = c.ends_at_once;
    auto id = start(monitor_options());
    ASSERT_EQ(capture_->attempts.size(), c.attempts) << c.what;
    EXPECT_EQ(capture_->attempts[0].settings.border, false) << c.what;
    if (c.attempts == 2) EXPECT_EQ(capture_->attempts[1].settings.border, std::nullopt) << c.what;
    if (c.error) {
      EXPECT_EQ(id, Result<json>(fail(*c.error))) << c.what;
      EXPECT_FALSE(has_recording()) << c.what;
      EXPECT_EQ(threads_->running, 0) << c.what;
    } else {
      ASSERT_TRUE(id) << c.what;
      EXPECT_FALSE(active().capture.thread->has_ended()) << c.what;
      drop();
    }
  }
}

TEST_F(StartRecording, StopsWhatStartedWhenAThreadCannotBeCreated) {
  struct Case {
    const char* what;
    std::optional<std::string> tracker_error;
    std::map<std::string, std::string> audio_errors;
    std::string error;
  };
  const Case cases[] = {
      {"tracker",
       "Failed to start the mouse tracker thread: no threads",
       {},
       "Failed to start the mouse tracker thread: no threads"},
      {"microphone", std::nullopt, {{".mic.wav", "no mic thread"}}, "no mic thread"},
      {"system sound", std::nullopt, {{".sys.wav", "no sys thread"}}, "no sys thread"},
  };
  for (const auto& c : cases) {
    threads_->tracker_start_error = c.tracker_error;
    threads_->audio_start_errors = c.audio_errors;
    int finishes = encoder_->finishes;
    int quits = capture_->quits;
    EXPECT_EQ(start(monitor_options({{"mic", true}, {"systemAudio", true}})), Result<json>(fail(c.error))) << c.what;
    EXPECT_FALSE(has_recording()) << c.what;
    EXPECT_EQ(encoder_->finishes, finishes + 1) << c.what;
    EXPECT_EQ(capture_->quits, quits + 1) << c.what;
    EXPECT_EQ(threads_->running, 0) << c.what;
  }
}

TEST_F(StartRecording, ChecksTheFolderThenTheLockThenTheActiveRecording) {
  // A holder that left by an exception poisons the state.
  try {
    auto guard = state_->active.lock();
    throw std::runtime_error("panic");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(start(monitor_options()), Result<json>(fail("state poisoned")));

  state_->platform.recordings_folder = []() -> Result<std::filesystem::path> { return fail("unknown path"); };
  EXPECT_EQ(start(monitor_options()), Result<json>(fail("unknown path")));
}

TEST_F(StartRecording, ReportsAFolderThatCannotBeCreated) {
  std::ofstream(root_ / "Videos") << "a file where the folder goes";
  auto result = start(monitor_options());
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find(" (os error "), std::string::npos) << result.error();
  EXPECT_FALSE(has_recording());
}

// The argument as the dispatcher reads it.
Result<RecordOptions> options_arg(json options) {
  Invocation call;
  call.command = "start_recording";
  call.body = json{{"options", std::move(options)}};
  return arg<RecordOptions>(call, "options");
}

TEST(RecordOptionsArgument, ReadsAnObjectOrAnArray) {
  auto object = options_arg({{"mode", "region"},
                             {"monitorIndex", 2},
                             {"windowHwnd", nullptr},
                             {"region", {{"x", -5}, {"y", 6}, {"width", 700}, {"height", 500}}},
                             {"fps", 60},
                             {"mic", true},
                             {"micDevice", "USB Mic"},
                             {"systemAudio", false},
                             {"keystrokes", true},
                             {"unknown", "ignored"}});
  ASSERT_TRUE(object) << object.error();
  EXPECT_EQ(object->mode, "region");
  EXPECT_EQ(object->monitor_index, 2u);
  EXPECT_EQ(object->window_hwnd, std::nullopt);
  EXPECT_EQ(object->region, (MonRect{-5, 6, 700, 500}));
  EXPECT_EQ(object->fps, 60u);
  EXPECT_TRUE(object->mic);
  EXPECT_EQ(object->mic_device, "USB Mic");
  EXPECT_FALSE(object->system_audio);
  EXPECT_TRUE(object->keystrokes);

  auto nine = options_arg({"window", nullptr, -12345, nullptr, 30, false, nullptr, true, true});
  ASSERT_TRUE(nine) << nine.error();
  EXPECT_EQ(nine->window_hwnd, -12345);
  EXPECT_TRUE(nine->system_audio);
  EXPECT_TRUE(nine->keystrokes);
  auto eight = options_arg({"monitor", 1, nullptr, {1, 2, 3, 4}, 30, false, nullptr, false});
  ASSERT_TRUE(eight) << eight.error();
  EXPECT_EQ(eight->region, (MonRect{1, 2, 3, 4}));
  EXPECT_FALSE(eight->keystrokes);
  auto without_keystrokes = options_arg({{"mode", "monitor"}, {"fps", 30}, {"mic", false}, {"systemAudio", false}});
  ASSERT_TRUE(without_keystrokes);
  EXPECT_FALSE(without_keystrokes->keystrokes);
  EXPECT_EQ(without_keystrokes->monitor_index, std::nullopt);
}

TEST(RecordOptionsArgument, RejectsInTheArgumentErrorForm) {
  const std::string prefix = "invalid args `options` for command `start_recording`: ";
  const json base = {{"mode", "monitor"}, {"fps", 30}, {"mic", false}, {"systemAudio", false}};
  auto with = [&](const char* key, json value) {
    json options = base;
    options[key] = std::move(value);
    return options;
  };
  auto without = [&](const char* key) {
    json options = base;
    options.erase(key);
    return options;
  };
  struct Case {
    json options;
    std::vector<std::string> names;  // what the message must mention
  };
  const Case cases[] = {
      {"monitor", {"struct RecordOptions"}},
      {nullptr, {"struct RecordOptions"}},
      {without("mode"), {"missing field `mode`"}},
      {without("systemAudio"), {"missing field `systemAudio`"}},
      {with("fps", -1), {"invalid value", "-1", "fps"}},
      {with("fps", 30.5), {"invalid type", "fps"}},
      {with("monitorIndex", -2), {"invalid value", "-2", "monitorIndex"}},
      {with("mic", "yes"), {"invalid type", "mic"}},
      {with("keystrokes", nullptr), {"invalid type", "keystrokes"}},
      {with("region", {1, 2, 3}), {"struct MonRect with 4 elements"}},
      {with("region", {{"x", 1}, {"y", 2}, {"width", 3}}), {"missing field `height`"}},
      {with("region", {1, 2, 3, 5000000000}), {"invalid value", "i32"}},
      {json::array({"monitor", 1, nullptr, nullptr, 30, false, nullptr}), {"invalid length 7", "struct RecordOptions"}},
  };
  for (const auto& c : cases) {
    auto read = options_arg(c.options);
    ASSERT_FALSE(read) << c.options;
    EXPECT_TRUE(read.error().starts_with(prefix)) << read.error();
    for (const auto& name : c.names) EXPECT_NE(read.error().find(name), std::string::npos) << read.error();
  }
}

TEST(RecorderHelpers, ClampI32) {
  const std::array<std::array<std::int32_t, 4>, 5> cases = {{
      {-5, 0, 10, 0},
      {15, 0, 10, 10},
      {7, 0, 10, 7},
      {2, 2, 2, 2},
      {INT32_MIN, -1, 1, -1},
  }};
  for (const auto& [value, lower, upper, expected] : cases) EXPECT_EQ(clamp_i32(value, lower, upper), expected);
}

}  // namespace
}  // namespace pelko
