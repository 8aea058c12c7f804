#include "audio/audio_capture.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "audio/audio_callbacks.h"
#include "audio/wav_file.h"
#include "support/scratch.h"

namespace pelko {
namespace {

using namespace std::chrono_literals;
using test::read_bytes;
using test::samples_of;
using test::ScratchFolder;
using test::u32_at;

template <class T>
std::vector<std::byte> bytes_of(std::initializer_list<T> values) {
  std::vector<std::byte> bytes(values.size() * sizeof(T));
  std::memcpy(bytes.data(), std::data(values), bytes.size());
  return bytes;
}

// A device of the fake sound system: what it reports, and what its stream will do once playing.
struct FakeDeviceSpec {
  Result<std::string> name = std::string("Fake");
  Result<StreamConfig> input_config = StreamConfig{2, 48000, SampleFormat::F32};
  Result<StreamConfig> output_config = fail("Not an output device");
  std::vector<std::vector<std::byte>> buffers;  // delivered in turn after play()
  std::optional<std::string> stream_error;      // reported after the buffers
  bool feed_until_destroyed = false;            // then keeps delivering silence
  std::optional<std::string> build_error;
  std::optional<std::string> play_error;
  std::string label;  // how the log names it; the name when empty
};

struct FakeLog {
  std::mutex mutex;
  std::vector<std::string> streams_built;  // device labels
  std::atomic<int> silences_fed{0};        // buffers of a stream fed until destroyed
};

class FakeStream final : public InputStream {
 public:
  FakeStream(const FakeDeviceSpec& spec, AudioDataCallback on_data, AudioErrorCallback on_error,
             std::shared_ptr<FakeLog> log)
      : spec_(spec), on_data_(std::move(on_data)), on_error_(std::move(on_error)), log_(std::move(log)) {}

  ~FakeStream() override {
    destroyed_ = true;
    if (feeder_.joinable()) feeder_.join();
  }

  Status play() override {
    if (spec_.play_error) return fail(*spec_.play_error);
    // The library's own capture thread.
    feeder_ = std::thread([this] {
      for (const auto& buffer : spec_.buffers) on_data_(buffer);
      if (spec_.stream_error) on_error_(*spec_.stream_error);
      std::vector<std::byte> silence(480 * 8);
      while (spec_.feed_until_destroyed && !destroyed_) {
        on_data_(silence);
        ++log_->silences_fed;
        std::this_thread::sleep_for(1ms);
      }
    });
    return {};
  }

 private:
  FakeDeviceSpec spec_;
  AudioDataCallback on_data_;
  AudioErrorCallback on_error_;
  std::shared_ptr<FakeLog> log_;
  std::atomic<bool> destroyed_ = false;
  std::thread feeder_;
};

class FakeDevice final : public AudioDevice {
 public:
  FakeDevice(FakeDeviceSpec spec, std::shared_ptr<FakeLog> log) : spec_(std::move(spec)), log_(std::move(log)) {}

  Result<std::string> name() override { return spec_.name; }
  Result<StreamConfig> default_input_config() override { return spec_.input_config; }
  Result<StreamConfig> default_output_config() override { return spec_.output_config; }
  Result<std::unique_ptr<InputStream>> build_input_stream(const StreamConfig&, AudioDataCallback on_data,
                                                          AudioErrorCallback on_error) override {
    if (spec_.build_error) return fail(*spec_.build_error);
    {
      std::lock_guard lock(log_->mutex);
      log_->streams_built.push_back(spec_.label.empty() ? spec_.name.value_or("?") : spec_.label);
    }
    return std::make_unique<FakeStream>(spec_, std::move(on_data), std::move(on_error), log_);
  }

 private:
  FakeDeviceSpec spec_;
  std::shared_ptr<FakeLog> log_;
};

class FakeHost final : public AudioHost {
 public:
  std::vector<FakeDeviceSpec> inputs;
  bool inputs_fail = false;
  std::optional<FakeDeviceSpec> default_input;
  std::optional<FakeDeviceSpec> default_output;
  std::shared_ptr<FakeLog> log = std::make_shared<FakeLog>();

  Result<std::vector<std::unique_ptr<AudioDevice>>> input_devices() override {
    if (inputs_fail) return fail("cannot list");
    std::vector<std::unique_ptr<AudioDevice>> devices;
    for (const auto& spec : inputs) devices.push_back(std::make_unique<FakeDevice>(spec, log));
    return devices;
  }
  std::unique_ptr<AudioDevice> default_input_device() override {
    if (!default_input) return nullptr;
    return std::make_unique<FakeDevice>(*default_input, log);
  }
  std::unique_ptr<AudioDevice> default_output_device() override {
    if (!default_output) return nullptr;
    return std::make_unique<FakeDevice>(*default_output, log);
  }

  std::vector<std::string> built() {
    std::lock_guard lock(log->mutex);
    return log->streams_built;
  }
};

FakeDeviceSpec device(std::string name) {
  FakeDeviceSpec spec;
  spec.name = std::move(name);
  return spec;
}

class AudioCapture : public ::testing::Test {
 protected:
  // Records until every scripted buffer has been delivered (or at once with `stop_now`).
  AudioResult record(bool system, std::optional<std::string> device_name = std::nullopt,
                     std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now()) {
    auto stop = std::make_shared<std::atomic<bool>>(stop_now_);
    AudioCaptureRequest request{path_, std::move(device_name), start, stop, system};
    auto running = std::async(std::launch::async, [&] { return record_audio_source(host_, request); });
    if (!stop_now_) {
      running.wait_for(100ms);
      *stop = true;
    }
    return running.get();
  }

  std::vector<std::uint8_t> file() { return read_bytes(path_); }

  ScratchFolder folder_;
  std::filesystem::path path_ = folder_.path() / "rec-1.mic.wav";
  FakeHost host_;
  bool stop_now_ = false;
};

TEST(AudioConversion, SixteenBitSamplesBecomeFloats) {
  EXPECT_EQ(sample_to_float(std::int16_t{-32768}), -1.0f);
  EXPECT_EQ(sample_to_float(std::int16_t{16384}), 0.5f);
  EXPECT_EQ(sample_to_float(std::int16_t{0}), 0.0f);
  EXPECT_EQ(sample_to_float(std::uint16_t{0}), -1.0f);
  EXPECT_EQ(sample_to_float(std::uint16_t{32768}), 0.0f);
  EXPECT_EQ(sample_to_float(std::uint16_t{49152}), 0.5f);
}

TEST_F(AudioCapture, EachSupportedFormatIsWrittenAsFloats) {
  struct Case {
    SampleFormat format;
    std::vector<std::byte> buffer;
    std::vector<float> expected;
  };
  const Case cases[] = {
      {SampleFormat::I16, bytes_of<std::int16_t>({-32768, 16384}), {-1.0f, 0.5f}},
      {SampleFormat::U16, bytes_of<std::uint16_t>({0, 32768}), {-1.0f, 0.0f}},
      {SampleFormat::F32, bytes_of<float>({0.25f, -0.75f}), {0.25f, -0.75f}},
  };
  for (const auto& c : cases) {
    FakeDeviceSpec mic = device("Mic");
    mic.input_config = StreamConfig{2, 48000, c.format};
    mic.buffers = {c.buffer, c.buffer};
    host_.default_input = mic;
    auto result = record(false);
    ASSERT_TRUE(result) << result.error();
    auto expected = c.expected;
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(samples_of(file()), expected) << sample_format_name(c.format);
  }
}

TEST_F(AudioCapture, OtherFormatsAreRefusedAndLeaveAnEmptyValidFile) {
  for (auto format : {SampleFormat::I8, SampleFormat::I24, SampleFormat::I32, SampleFormat::I64, SampleFormat::U8,
                      SampleFormat::U32, SampleFormat::U64, SampleFormat::F64}) {
    FakeDeviceSpec mic = device("Mic");
    mic.input_config = StreamConfig{2, 48000, format};
    host_.default_input = mic;
    auto result = record(false);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Unsupported sample format: " + std::string(sample_format_name(format)));
    auto bytes = file();
    EXPECT_EQ(bytes.size(), 68u);
    EXPECT_EQ(u32_at(bytes, 4), 60u);
    EXPECT_EQ(u32_at(bytes, 64), 0u);
  }
  EXPECT_TRUE(host_.built().empty());
}

TEST_F(AudioCapture, StopBeforeAnyBufferGivesAnEmptyValidFileAndOffsetZero) {
  host_.default_input = device("Mic");
  stop_now_ = true;
  auto result = record(false);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(*result, 0.0);
  auto bytes = file();
  ASSERT_EQ(bytes.size(), 68u);
  EXPECT_EQ(u32_at(bytes, 4), 60u);
  EXPECT_EQ(u32_at(bytes, 64), 0u);
  EXPECT_EQ(u32_at(bytes, 24), 48000u);
}

TEST_F(AudioCapture, OffsetIsTheFirstBufferTimeSinceTheStart) {
  FakeDeviceSpec mic = device("Mic");
  mic.buffers = {bytes_of<float>({0, 0}), bytes_of<float>({0, 0})};
  host_.default_input = mic;
  auto result = record(false, std::nullopt, std::chrono::steady_clock::now() - 137250us);
  ASSERT_TRUE(result);
  EXPECT_GE(*result, 137.25);
  EXPECT_LT(*result, 137.25 + 80);

  // A start instant the clock has not reached yet counts as no time at all.
  result = record(false, std::nullopt, std::chrono::steady_clock::now() + 1h);
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, 0.0);
}

TEST_F(AudioCapture, MicrophoneChoice) {
  struct Case {
    const char* what;
    std::optional<std::string> requested;
    bool list_fails;
    std::string used;
  };
  const Case cases[] = {
      {"exact name, first of two", "USB Mic", false, "first USB Mic"},
      {"other letter case", "usb mic", false, "Default Mic"},
      {"no longer present", "Gone Mic", false, "Default Mic"},
      {"no name asked", std::nullopt, false, "Default Mic"},
      {"device list unavailable", "USB Mic", true, "Default Mic"},
      {"unreadable names never match", "", false, "Default Mic"},
  };
  for (const auto& c : cases) {
    FakeHost host;
    FakeDeviceSpec unnamed = device("");
    unnamed.name = fail("unreadable");
    FakeDeviceSpec first = device("USB Mic");
    first.label = "first USB Mic";
    host.inputs = {device("Headset"), unnamed, first, device("USB Mic")};
    host.inputs_fail = c.list_fails;
    host.default_input = device("Default Mic");
    auto stop = std::make_shared<std::atomic<bool>>(true);
    auto result = record_audio_source(host, {path_, c.requested, std::chrono::steady_clock::now(), stop, false});
    ASSERT_TRUE(result) << c.what << ": " << result.error();
    EXPECT_EQ(host.built(), std::vector<std::string>{c.used}) << c.what;
  }
}

TEST_F(AudioCapture, NoDefaultDevices) {
  host_.inputs = {device("USB Mic")};
  auto result = record(false, "Gone Mic");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "No default microphone found");

  result = record(true);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "No default output device for system audio");
  EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(AudioCapture, SystemSoundUsesTheOutputConfigurationAndIgnoresTheName) {
  FakeDeviceSpec speakers = device("Speakers");
  speakers.output_config = StreamConfig{6, 44100, SampleFormat::F32};
  speakers.input_config = fail("Not an input device");
  host_.default_output = speakers;
  host_.inputs = {device("USB Mic")};
  host_.default_input = device("Default Mic");
  auto result = record(true, "USB Mic");
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(host_.built(), std::vector<std::string>{"Speakers"});
  auto bytes = file();
  EXPECT_EQ(test::u16_at(bytes, 22), 6);
  EXPECT_EQ(u32_at(bytes, 24), 44100u);
}

TEST_F(AudioCapture, LibraryFailuresAreTheirOwnTexts) {
  FakeDeviceSpec no_config = device("Mic");
  no_config.input_config = fail("config failed");
  host_.default_input = no_config;
  EXPECT_EQ(record(false).error(), "config failed");
  EXPECT_FALSE(std::filesystem::exists(path_));

  for (bool at_build : {true, false}) {
    FakeDeviceSpec broken = device("Mic");
    (at_build ? broken.build_error : broken.play_error) = "stream failed";
    host_.default_input = broken;
    EXPECT_EQ(record(false).error(), "stream failed");
    auto bytes = file();
    EXPECT_EQ(bytes.size(), 68u);
    EXPECT_EQ(u32_at(bytes, 4), 60u);
  }
}

TEST_F(AudioCapture, UnwritableFileGivesTheSystemText) {
  host_.default_input = device("Mic");
  path_ = folder_.path() / "missing" / "rec-1.mic.wav";
  EXPECT_EQ(record(false).error(), "No such file or directory (os error 2)");
}

TEST_F(AudioCapture, StreamErrorIsOneLineAndTheCaptureGoesOn) {
  FakeDeviceSpec mic = device("Mic");
  mic.buffers = {bytes_of<float>({0.5f, 0.5f})};
  mic.stream_error = "device unplugged";
  host_.default_input = mic;
  ::testing::internal::CaptureStderr();
  auto result = record(false);
  std::string printed = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(printed, "[pelko audio] stream error: device unplugged\n");
  EXPECT_EQ(samples_of(file()), (std::vector<float>{0.5f, 0.5f}));
}

TEST_F(AudioCapture, FinishedFileHoldsExactlyWhatItsSizesSay) {
  // Buffers keep coming until the stream is destroyed; none may land after the file is finished.
  FakeDeviceSpec mic = device("Mic");
  mic.feed_until_destroyed = true;
  host_.default_input = mic;
  auto stop = std::make_shared<std::atomic<bool>>(false);
  auto running = std::async(std::launch::async, [&] {
    return record_audio_source(host_, {path_, std::nullopt, std::chrono::steady_clock::now(), stop, false});
  });
  // Stopped once buffers have passed the writer's 8 KiB buffer, however long that takes here.
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (host_.log->silences_fed < 20 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_GE(host_.log->silences_fed, 20);
  auto stopped_at = std::chrono::steady_clock::now();
  *stop = true;
  auto result = running.get();
  EXPECT_LT(std::chrono::steady_clock::now() - stopped_at, 500ms);
  ASSERT_TRUE(result) << result.error();
  auto bytes = file();
  EXPECT_GT(bytes.size(), 68u);
  EXPECT_EQ(u32_at(bytes, 64), bytes.size() - 68);
  EXPECT_EQ(u32_at(bytes, 4), bytes.size() - 8);
}

// What a kill -9 would leave: the file as it stands while the capture still runs.
TEST_F(AudioCapture, WhileRecordingTheSizesFollowTheSamplesAndTheFirstSampleIsTold) {
  FakeDeviceSpec mic = device("Mic");
  mic.feed_until_destroyed = true;
  host_.default_input = mic;
  auto stop = std::make_shared<std::atomic<bool>>(false);
  std::atomic<int> told{0};
  std::atomic<double> first{-1};
  AudioCaptureRequest request{path_, std::nullopt, std::chrono::steady_clock::now(), stop, false};
  request.on_first_sample = [&](double ms) {
    ++told;
    first = ms;
  };
  auto running = std::async(std::launch::async, [&] { return record_audio_source(host_, request); });

  // Within a second of recording the header says how much sound the file holds.
  std::this_thread::sleep_for(1200ms);
  auto bytes = file();
  std::uint32_t data = u32_at(bytes, 64);
  EXPECT_GT(data, 0u);
  EXPECT_EQ(data % 8, 0u) << "whole stereo frames";
  EXPECT_LE(data, bytes.size() - 68);
  EXPECT_EQ(u32_at(bytes, 4), data + 60);
  EXPECT_EQ(told.load(), 1);

  *stop = true;
  auto result = running.get();
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(told.load(), 1);
  EXPECT_EQ(first.load(), *result);
}

}  // namespace
}  // namespace pelko
