#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "framework/result.h"
#include "platform/video_frame.h"

namespace pelko {

struct VideoEncoderSettings {
  std::filesystem::path output;  // created or replaced when the encoder opens
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fps = 0;      // the nominal rate; frames carry their own times
  std::uint64_t bitrate = 0;  // bits per second
};

// H.264 in an MP4 file, fed with BGRA frames at their own times: a gap between two frames holds
// the earlier one. Encoding runs on a thread of the encoder's own.
class VideoEncoder {
 public:
  virtual ~VideoEncoder() = default;

  // Takes the frame (of the settings' size) into the encoder's queue; the pixels may be reused
  // when this returns. Times must increase. Fails with the encoder thread's error once it has one.
  virtual Status send(const BgraFrame& frame, std::chrono::nanoseconds time) = 0;

  // Ends the stream and returns once the file is written and closed.
  virtual Status finish() = 0;
};

// H.264 on the GPU when a render device works, else in software.
Result<std::unique_ptr<VideoEncoder>> open_video_encoder(const VideoEncoderSettings& settings);

}  // namespace pelko
