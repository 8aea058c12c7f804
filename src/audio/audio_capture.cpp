#include "audio/audio_capture.h"

#include <cstdio>
#include <thread>

#include "audio/audio_callbacks.h"
#include "audio/wav_writer.h"

namespace pelko {
namespace {

constexpr auto kStopPollPeriod = std::chrono::milliseconds(25);
// How often the file's size fields follow its samples: what a crash can cost of the sound.
constexpr auto kSizesPeriod = std::chrono::milliseconds(500);

// The first input device whose name is exactly `name`, else the default input. A device list
// that cannot be had, or a name that matches nothing, falls back without a word.
std::unique_ptr<AudioDevice> choose_microphone(AudioHost& host, const std::optional<std::string>& name) {
  if (name) {
    if (auto devices = host.input_devices()) {
      for (auto& device : *devices) {
        auto device_name = device->name();
        if (device_name && *device_name == *name) return std::move(device);
      }
    }
  }
  return host.default_input_device();
}

Result<std::unique_ptr<InputStream>> build_stream(AudioDevice& device, const StreamConfig& config,
                                                  CaptureSlots& slots) {
  AudioDataCallback on_data;
  switch (config.format) {
    case SampleFormat::I16:
      on_data = [&slots](std::span<const std::byte> bytes) { on_audio_samples<std::int16_t>(slots, bytes); };
      break;
    case SampleFormat::U16:
      on_data = [&slots](std::span<const std::byte> bytes) { on_audio_samples<std::uint16_t>(slots, bytes); };
      break;
    case SampleFormat::F32:
      on_data = [&slots](std::span<const std::byte> bytes) { on_audio_samples<float>(slots, bytes); };
      break;
    default:
      return fail("Unsupported sample format: " + std::string(sample_format_name(config.format)));
  }
  return device.build_input_stream(config, std::move(on_data), on_audio_stream_error);
}

}  // namespace

void on_audio_stream_error(const std::string& text) {
  std::string line = "[pelko audio] stream error: " + text + "\n";
  std::fputs(line.c_str(), stderr);
}

AudioResult record_audio_source(AudioHost& host, const AudioCaptureRequest& request) {
  std::unique_ptr<AudioDevice> device;
  if (request.system) {
    device = host.default_output_device();
    if (!device) return fail("No default output device for system audio");
  } else {
    device = choose_microphone(host, request.device_name);
    if (!device) return fail("No default microphone found");
  }

  auto config = request.system ? device->default_output_config() : device->default_input_config();
  if (!config) return fail(config.error());

  auto writer = WavWriter::create(request.output_path, config->channels, config->sample_rate);
  if (!writer) return fail(writer.error());
  CaptureSlots slots(request.start, std::move(*writer));

  // Left as a valid file with no samples when the capture cannot start.
  auto give_up = [&slots](const std::string& text) -> AudioResult {
    if (auto unfinished = slots.take_writer()) (void)unfinished->finish();
    return fail(text);
  };

  auto stream = build_stream(*device, *config, slots);
  if (!stream) return give_up(stream.error());
  if (auto started = (*stream)->play(); !started) {
    stream->reset();
    return give_up(started.error());
  }

  auto sizes_due = std::chrono::steady_clock::now() + kSizesPeriod;
  bool first_sample_told = false;
  while (!request.stop->load()) {
    std::this_thread::sleep_for(kStopPollPeriod);
    if (!first_sample_told && request.on_first_sample) {
      if (auto first = slots.first_sample_ms()) {
        request.on_first_sample(*first);
        first_sample_told = true;
      }
    }
    if (auto now = std::chrono::steady_clock::now(); now >= sizes_due) {
      slots.write_sizes();
      sizes_due = now + kSizesPeriod;
    }
  }

  // The stream goes first: once it is destroyed no callback can write into the finished file.
  stream->reset();
  auto finished_writer = slots.take_writer();
  if (auto finished = finished_writer->finish(); !finished) return fail(finished.error());
  return slots.first_sample_ms().value_or(0.0);
}

AudioResult audio_thread_main(AudioCaptureRequest request) {
  auto host = open_audio_host();
  return record_audio_source(*host, request);
}

}  // namespace pelko
