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
  // Where each packet's place in the file is noted while encoding, so that a file whose encoder
  // never finished (a crash) can be rebuilt; removed once the file is finished. Empty: none.
  std::filesystem::path index;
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

// What a finished video holds.
struct VideoFacts {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fps = 0;  // the nominal rate, rounded; 0 when the file does not say
  std::uint64_t frames = 0;
  double duration_ms = 0;  // from the first frame's start to the last frame's end
};

// Writes to `output` a finished, fast-start MP4 of the whole frames that `video`, whose encoder
// never finished, holds according to its packet index. Fails, writing nothing, when the files
// are no such pair or hold no whole key frame.
Result<VideoFacts> rebuild_video(const std::filesystem::path& video, const std::filesystem::path& index,
                                 const std::filesystem::path& output);

// The facts of a finished MP4; fails when it has no playable video stream.
Result<VideoFacts> read_video_facts(const std::filesystem::path& video);

}  // namespace pelko
