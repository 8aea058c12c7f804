// The sound system through the sound server's client library: sources that are not monitors
// are the inputs; the default sink is the output, captured through its monitor source.

#include <optional>

#include "platform/audio.h"
#include "platform/pulse/pulse_connection.h"
#include "platform/pulse/pulse_stream.h"

namespace pelko {
namespace {

using pulse::Connection;

// What a device reports and how to capture it, read when the device is found.
struct DeviceInfo {
  bool output = false;
  std::optional<std::string> description;
  std::string capture_source;  // the source itself, or the sink's monitor
  pa_sample_spec spec{};
  pa_channel_map channel_map{};
};

std::optional<pa_sample_format_t> delivered_format(SampleFormat format) {
  switch (format) {
    case SampleFormat::U8:
      return PA_SAMPLE_U8;
    case SampleFormat::I16:
      return PA_SAMPLE_S16NE;
    case SampleFormat::I24:
      return PA_SAMPLE_S24NE;
    case SampleFormat::I32:
      return PA_SAMPLE_S32NE;
    case SampleFormat::F32:
      return PA_SAMPLE_FLOAT32NE;
    default:
      return std::nullopt;
  }
}

class PulseDevice final : public AudioDevice {
 public:
  PulseDevice(std::shared_ptr<Connection> connection, DeviceInfo info)
      : connection_(std::move(connection)), info_(std::move(info)) {}

  Result<std::string> name() override {
    if (!info_.description) return fail("The device has no name");
    return *info_.description;
  }

  Result<StreamConfig> default_input_config() override {
    if (info_.output) return fail("Not an input device");
    return config();
  }

  Result<StreamConfig> default_output_config() override {
    if (!info_.output) return fail("Not an output device");
    return config();
  }

  Result<std::unique_ptr<InputStream>> build_input_stream(const StreamConfig& config, AudioDataCallback on_data,
                                                          AudioErrorCallback on_error) override {
    auto format = delivered_format(config.format);
    if (!format) {
      return fail("The sound server cannot deliver " + std::string(sample_format_name(config.format)) + " samples");
    }
    pa_sample_spec spec{*format, config.sample_rate, static_cast<std::uint8_t>(config.channels)};
    // The device's own channel order when the channel count is its own; else the server's default.
    const pa_channel_map* map = info_.channel_map.channels == config.channels ? &info_.channel_map : nullptr;
    return pulse::RecordStream::open(connection_, info_.capture_source, spec, map, std::move(on_data),
                                     std::move(on_error));
  }

 private:
  // The device's channels and rate in 32-bit float, whatever its own format: the server converts,
  // so devices in formats the recorder does not take (24- and 32-bit integers, 8-bit) still record.
  StreamConfig config() const { return {info_.spec.channels, info_.spec.rate, SampleFormat::F32}; }

  std::shared_ptr<Connection> connection_;
  DeviceInfo info_;
};

std::optional<std::string> text_or_none(const char* text) {
  if (text == nullptr) return std::nullopt;
  return std::string(text);
}

DeviceInfo source_device(const pa_source_info& source) {
  return {false, text_or_none(source.description), source.name, source.sample_spec, source.channel_map};
}

class PulseHost final : public AudioHost {
 public:
  explicit PulseHost(Result<std::shared_ptr<Connection>> connection) : connection_(std::move(connection)) {}

  Result<std::vector<std::unique_ptr<AudioDevice>>> input_devices() override {
    if (!connection_) return fail(connection_.error());
    auto sources = list_sources();
    if (!sources) return fail(sources.error());
    std::vector<std::unique_ptr<AudioDevice>> devices;
    for (auto& source : *sources) devices.push_back(std::make_unique<PulseDevice>(*connection_, std::move(source)));
    return devices;
  }

  // The server's default source, when it is an input and not some sink's monitor.
  std::unique_ptr<AudioDevice> default_input_device() override {
    auto defaults = server_defaults();
    if (!defaults || defaults->source.empty()) return nullptr;
    auto info = source_by_name(defaults->source);
    if (!info) return nullptr;
    return std::make_unique<PulseDevice>(*connection_, std::move(*info));
  }

  std::unique_ptr<AudioDevice> default_output_device() override {
    auto defaults = server_defaults();
    if (!defaults || defaults->sink.empty()) return nullptr;
    auto info = sink_by_name(defaults->sink);
    if (!info) return nullptr;
    return std::make_unique<PulseDevice>(*connection_, std::move(*info));
  }

 private:
  struct Defaults {
    std::string sink;
    std::string source;
  };

  // Runs one query with the loop locked and waits for its answer. `start` begins the operation
  // with the given callback data.
  template <class Answer, class Start>
  Answer query(Answer answer, Start start) {
    Connection& connection = **connection_;
    Connection::Lock lock(connection);
    struct Call {
      Connection* connection;
      Answer* answer;
    } call{&connection, &answer};
    connection.wait_for(start(connection.context(), &call));
    return answer;
  }

  std::optional<Defaults> server_defaults() {
    if (!connection_) return std::nullopt;
    using Answer = std::optional<Defaults>;
    return query(Answer{}, [](pa_context* context, auto* call) {
      return pa_context_get_server_info(
          context,
          [](pa_context*, const pa_server_info* info, void* userdata) {
            auto* c = static_cast<decltype(call)>(userdata);
            if (info != nullptr) {
              *c->answer = Defaults{info->default_sink_name ? info->default_sink_name : "",
                                    info->default_source_name ? info->default_source_name : ""};
            }
            c->connection->signal();
          },
          call);
    });
  }

  Result<std::vector<DeviceInfo>> list_sources() {
    struct Answer {
      std::vector<DeviceInfo> inputs;
      bool failed = false;
      bool done = false;
    };
    Answer answer = query(Answer{}, [](pa_context* context, auto* call) {
      return pa_context_get_source_info_list(
          context,
          [](pa_context*, const pa_source_info* source, int eol, void* userdata) {
            auto* c = static_cast<decltype(call)>(userdata);
            if (eol < 0) c->answer->failed = true;
            if (eol != 0) c->answer->done = true;
            if (eol == 0 && source != nullptr && source->monitor_of_sink == PA_INVALID_INDEX) {
              c->answer->inputs.push_back(source_device(*source));
            }
            c->connection->signal();
          },
          call);
    });
    if (answer.failed || !answer.done) return fail((*connection_)->error_text());
    return std::move(answer.inputs);
  }

  std::optional<DeviceInfo> source_by_name(const std::string& name) {
    using Answer = std::optional<DeviceInfo>;
    return query(Answer{}, [&name](pa_context* context, auto* call) {
      return pa_context_get_source_info_by_name(
          context, name.c_str(),
          [](pa_context*, const pa_source_info* source, int eol, void* userdata) {
            auto* c = static_cast<decltype(call)>(userdata);
            if (eol == 0 && source != nullptr && source->monitor_of_sink == PA_INVALID_INDEX) {
              *c->answer = source_device(*source);
            }
            c->connection->signal();
          },
          call);
    });
  }

  std::optional<DeviceInfo> sink_by_name(const std::string& name) {
    using Answer = std::optional<DeviceInfo>;
    return query(Answer{}, [&name](pa_context* context, auto* call) {
      return pa_context_get_sink_info_by_name(
          context, name.c_str(),
          [](pa_context*, const pa_sink_info* sink, int eol, void* userdata) {
            auto* c = static_cast<decltype(call)>(userdata);
            if (eol == 0 && sink != nullptr && sink->monitor_source_name != nullptr) {
              *c->answer = DeviceInfo{true, text_or_none(sink->description), sink->monitor_source_name,
                                      sink->sample_spec, sink->channel_map};
            }
            c->connection->signal();
          },
          call);
    });
  }

  Result<std::shared_ptr<Connection>> connection_;
};

}  // namespace

std::unique_ptr<AudioHost> open_audio_host() { return std::make_unique<PulseHost>(Connection::open()); }

}  // namespace pelko
