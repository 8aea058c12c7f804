#pragma once

#include <pulse/pulseaudio.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/pulse/pulse_connection.h"

namespace pelko::pulse {

// A record stream on one source. Whole frames only reach the data callback: a fragment that
// ends inside a frame is held until the rest arrives.
class RecordStream final : public InputStream {
 public:
  static Result<std::unique_ptr<InputStream>> open(std::shared_ptr<Connection> connection, const std::string& source,
                                                   const pa_sample_spec& spec, const pa_channel_map* channel_map,
                                                   AudioDataCallback on_data, AudioErrorCallback on_error);
  ~RecordStream() override;

  Status play() override;

 private:
  RecordStream(std::shared_ptr<Connection> connection, const pa_sample_spec& spec, AudioDataCallback on_data,
               AudioErrorCallback on_error);
  void on_readable();
  void on_state();
  void deliver(const std::byte* bytes, std::size_t size);

  std::shared_ptr<Connection> connection_;
  pa_stream* stream_ = nullptr;
  std::size_t frame_bytes_;
  AudioDataCallback on_data_;
  AudioErrorCallback on_error_;
  std::vector<std::byte> partial_frame_;
  bool ready_ = false;
  bool failed_ = false;
};

}  // namespace pelko::pulse
