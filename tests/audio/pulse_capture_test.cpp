// Capture from a real sound server: the null sink and null source of scripts/desktop-session.

#include <gtest/gtest.h>

#include <future>
#include <regex>
#include <thread>

#include "audio/audio_capture.h"
#include "audio/wav_file.h"
#include "support/run_program.h"
#include "support/scratch.h"

namespace pelko {
namespace {

using namespace std::chrono_literals;
using test::run_program;
using test::ScratchFolder;

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// sox's view of the file: its duration, or the RMS amplitude of [from, from + length) seconds.
// -V1: sox warns about every extensible header ("missing extended part of fmt chunk").
std::optional<double> sox_duration(const std::filesystem::path& file) {
  auto result = run_program({"sox", "--i", "-V1", "-D", file.string()});
  if (result.exit_code != 0) {
    ADD_FAILURE() << result.output;
    return std::nullopt;
  }
  return std::stod(result.output);
}

std::optional<double> sox_rms(const std::filesystem::path& file, double from, double length) {
  auto result =
      run_program({"sox", "-V1", file.string(), "-n", "trim", std::to_string(from), std::to_string(length), "stat"});
  std::smatch match;
  if (result.exit_code != 0 ||
      !std::regex_search(result.output, match, std::regex(R"(RMS\s+amplitude:\s+([0-9.eE+-]+))"))) {
    ADD_FAILURE() << result.output;
    return std::nullopt;
  }
  return std::stod(match[1]);
}

class PulseCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = open_audio_host();
    if (!host_->default_output_device()) {
      GTEST_SKIP() << "no sound server with a default output (run inside scripts/desktop-session)";
    }
  }

  std::unique_ptr<AudioHost> host_;
  ScratchFolder folder_;
};

TEST_F(PulseCapture, InputsAreSourcesThatAreNotMonitors) {
  auto inputs = host_->input_devices();
  ASSERT_TRUE(inputs) << inputs.error();
  ASSERT_FALSE(inputs->empty());
  auto output_name = host_->default_output_device()->name();
  ASSERT_TRUE(output_name);
  for (auto& device : *inputs) {
    auto name = device->name();
    ASSERT_TRUE(name);
    EXPECT_EQ(name->find("Monitor of"), std::string::npos) << *name;
    EXPECT_TRUE(device->default_input_config());
    EXPECT_FALSE(device->default_output_config());
  }
  auto output = host_->default_output_device();
  EXPECT_TRUE(output->default_output_config());
}

TEST_F(PulseCapture, ToneIntoTheDefaultOutputIsRecordedAsSystemSound) {
  auto tone = folder_.path() / "tone.wav";
  auto made = run_program(
      {"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", tone.string(), "synth", "0.6", "sine", "440", "vol", "0.5"});
  ASSERT_EQ(made.exit_code, 0) << made.output;

  auto recorded = folder_.path() / "rec-1.sys.wav";
  auto start = std::chrono::steady_clock::now();
  auto stop = std::make_shared<std::atomic<bool>>(false);
  auto capture = std::async(std::launch::async, audio_thread_main,
                            AudioCaptureRequest{recorded, "ignored for system sound", start, stop, true});
  // An idle null sink may take a while to hand its monitor the first samples: play only once
  // the file is growing.
  auto deadline = start + 5s;
  while (std::chrono::steady_clock::now() < deadline &&
         (!std::filesystem::exists(recorded) || std::filesystem::file_size(recorded) < 68 + 16 * 1024)) {
    std::this_thread::sleep_for(10ms);
  }
  std::this_thread::sleep_for(200ms);
  double tone_from = seconds_since(start);
  auto played = run_program({"paplay", tone.string()});
  double tone_until = seconds_since(start);
  ASSERT_EQ(played.exit_code, 0) << played.output;
  std::this_thread::sleep_for(400ms);
  double stopped_at = seconds_since(start);
  *stop = true;
  auto result = capture.get();
  ASSERT_TRUE(result) << result.error();

  double offset_s = *result / 1000;
  EXPECT_GT(offset_s, 0.0);
  EXPECT_LT(offset_s, tone_from);
  auto duration = sox_duration(recorded);
  ASSERT_TRUE(duration) << "sox cannot read the recording";
  EXPECT_NEAR(*duration, stopped_at - offset_s, 0.1);

  // The tone lies between the start of paplay and its end; before it the null sink is silent.
  ASSERT_GT(tone_until - tone_from, 0.6);
  double middle = (tone_from + tone_until) / 2 - offset_s;
  auto loud = sox_rms(recorded, middle - 0.1, 0.2);
  auto before = sox_rms(recorded, 0, tone_from - offset_s - 0.05);
  auto after = sox_rms(recorded, tone_until - offset_s + 0.15, stopped_at - tone_until - 0.2);
  ASSERT_TRUE(loud && before && after);
  EXPECT_GT(*loud, 0.25);  // a sine of amplitude 0.5 has an RMS of 0.35
  EXPECT_LT(*before, 0.001);
  EXPECT_LT(*after, 0.001);
}

TEST_F(PulseCapture, DefaultMicrophoneRecordsForAsLongAsAsked) {
  if (!host_->default_input_device()) GTEST_SKIP() << "no default input on this sound server";
  auto recorded = folder_.path() / "rec-1.mic.wav";
  auto start = std::chrono::steady_clock::now();
  auto stop = std::make_shared<std::atomic<bool>>(false);
  auto capture = std::async(std::launch::async, audio_thread_main,
                            AudioCaptureRequest{recorded, "No Such Microphone", start, stop, false});
  std::this_thread::sleep_for(600ms);
  double stopped_at = seconds_since(start);
  *stop = true;
  auto result = capture.get();
  ASSERT_TRUE(result) << result.error();
  auto duration = sox_duration(recorded);
  ASSERT_TRUE(duration);
  // The offset is stamped when the first buffer reaches us; on a busy machine that is late, and
  // the file then holds more than stop - offset. It never holds less.
  double expected = stopped_at - *result / 1000;
  EXPECT_GT(*duration, expected - 0.1);
  EXPECT_LT(*duration, expected + 0.3);
}

// Devices whose own format the recorder does not take as it is: the server converts them to float.
// Each gets a module of the test's own on the session's sound server, unloaded afterwards.
TEST_F(PulseCapture, DevicesInAnyFormatRecord) {
  struct Case {
    const char* format;
    bool output;
  };
  const Case cases[] = {{"s32le", false}, {"u8", false}, {"s32le", true}, {"u8", true}};
  auto default_sink = run_program({"pactl", "get-default-sink"});
  ASSERT_EQ(default_sink.exit_code, 0) << default_sink.output;
  std::string restore = default_sink.output.substr(0, default_sink.output.find('\n'));
  for (const auto& c : cases) {
    std::string name = std::string("pelko_") + c.format + (c.output ? "_sink" : "_source");
    std::string description = std::string("Pelko_") + c.format + (c.output ? "_output" : "_input");
    auto loaded =
        run_program({"pactl", "load-module", c.output ? "module-null-sink" : "module-null-source",
                     (c.output ? "sink_name=" : "source_name=") + name, std::string("format=") + c.format, "rate=22050",
                     "channels=2", (c.output ? "sink_properties=device.description=" : "description=") + description});
    ASSERT_EQ(loaded.exit_code, 0) << loaded.output;
    if (c.output) ASSERT_EQ(run_program({"pactl", "set-default-sink", name}).exit_code, 0);

    auto recorded = folder_.path() / (name + ".wav");
    auto start = std::chrono::steady_clock::now();
    auto stop = std::make_shared<std::atomic<bool>>(false);
    // A null device loaded a moment ago may take a while to deliver on a busy machine: record
    // 600 ms from its first sample rather than from the start.
    auto first = std::make_shared<std::promise<void>>();
    auto arrived = first->get_future();
    auto capture = std::async(
        std::launch::async, audio_thread_main,
        AudioCaptureRequest{recorded, description, start, stop, c.output, [first](double) { first->set_value(); }});
    EXPECT_EQ(arrived.wait_for(5s), std::future_status::ready) << name << ": no sample within 5 s";
    std::this_thread::sleep_for(600ms);
    double stopped_at = seconds_since(start);
    *stop = true;
    auto result = capture.get();
    if (c.output) run_program({"pactl", "set-default-sink", restore});
    run_program({"pactl", "unload-module", loaded.output.substr(0, loaded.output.find('\n'))});

    ASSERT_TRUE(result) << name << ": " << result.error();
    auto duration = sox_duration(recorded);
    ASSERT_TRUE(duration) << name;
    EXPECT_GT(*duration, stopped_at - *result / 1000 - 0.1) << name;
    EXPECT_LT(*duration, stopped_at + 0.3) << name;
    // The device's own rate, not the session's default device's.
    auto rate = run_program({"sox", "--i", "-V1", "-r", recorded.string()});
    EXPECT_EQ(rate.output, "22050\n") << name;
  }
}

}  // namespace
}  // namespace pelko
