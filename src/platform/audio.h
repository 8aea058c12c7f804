#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/result.h"

namespace pelko {

// Sample formats a device may report, named as the error texts name them.
enum class SampleFormat { I8, I16, I24, I32, I64, U8, U16, U32, U64, F32, F64 };

std::string_view sample_format_name(SampleFormat format);

struct StreamConfig {
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;
  SampleFormat format = SampleFormat::F32;
};

// Interleaved samples of whole frames in the stream's format, native byte order.
using AudioDataCallback = std::function<void(std::span<const std::byte> samples)>;
using AudioErrorCallback = std::function<void(const std::string& text)>;

// A running or ready capture. Both callbacks run on the audio library's own thread; once the
// stream is destroyed neither runs again.
class InputStream {
 public:
  virtual ~InputStream() = default;
  virtual Status play() = 0;
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  // The friendly name people choose the device by.
  virtual Result<std::string> name() = 0;

  // The device's own shared-mode configuration as an input (microphones) or as an output
  // (what the system plays through it).
  virtual Result<StreamConfig> default_input_config() = 0;
  virtual Result<StreamConfig> default_output_config() = 0;

  // Captures the device with this configuration; on an output device, what it plays.
  virtual Result<std::unique_ptr<InputStream>> build_input_stream(const StreamConfig& config, AudioDataCallback on_data,
                                                                  AudioErrorCallback on_error) = 0;
};

class AudioHost {
 public:
  virtual ~AudioHost() = default;

  // Input devices in the library's order.
  virtual Result<std::vector<std::unique_ptr<AudioDevice>>> input_devices() = 0;

  // Null when there is none.
  virtual std::unique_ptr<AudioDevice> default_input_device() = 0;
  virtual std::unique_ptr<AudioDevice> default_output_device() = 0;
};

// The desktop's sound system. Without a sound server it has no devices.
std::unique_ptr<AudioHost> open_audio_host();

}  // namespace pelko
