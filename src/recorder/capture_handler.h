#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/result.h"
#include "platform/capture.h"
#include "platform/video_encoder.h"

namespace pelko {

class TakeNote;

using EncoderFactory = std::function<Result<std::unique_ptr<VideoEncoder>>(const VideoEncoderSettings&)>;

// A paused interval [start, end], milliseconds since the start instant.
using PauseSpan = std::array<double, 2>;

// What a recording shares with its frame handler. Each value has a lock of its own; a command
// may take one while it holds the recorder's state, and the frame handler takes the first-frame
// lock inside the handler lock. `resume_recording` takes the pause list's lock inside the
// pending start's.
struct CaptureShared {
  std::mutex pauses_lock;
  std::vector<PauseSpan> pauses;
  std::mutex first_frame_lock;
  std::optional<double> first_frame_offset_ms;
  std::mutex pending_pause_lock;
  std::optional<double> pending_pause_start_ms;
  std::atomic<bool> stop_requested{false};
  std::atomic<bool> paused{false};
  // Where the first frame's time is noted for a take that never stops; none in tests.
  std::shared_ptr<TakeNote> note;
};

// What a capture start hands to its frame handler.
struct CaptureFlags {
  std::string video_path;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fps = 0;
  std::chrono::steady_clock::time_point start;
  std::shared_ptr<CaptureShared> shared;
};

CaptureFlags make_capture_flags(std::uint32_t width, std::uint32_t height, std::uint32_t fps, std::string video_path,
                                std::chrono::steady_clock::time_point start, std::shared_ptr<CaptureShared> shared);

// Milliseconds since `start` with the clock's full precision; 0 when the clock reads earlier.
double elapsed_ms(std::chrono::steady_clock::time_point start);

// width × height × max(fps, 1) / 5 bits per second, kept between 16 and 240 Mbit/s.
std::uint64_t encoder_bitrate(std::uint32_t width, std::uint32_t height, std::uint32_t fps);

// Brings a recording's frames to the encoder: stamps the first frame, drops paused frames,
// keeps every frame at the start size and finishes the file once a stop is requested.
struct CaptureHandler {
  std::unique_ptr<VideoEncoder> encoder;  // empty once finished
  std::uint32_t width = 0;                // the frame size of the encoder
  std::uint32_t height = 0;
  bool first_frame_seen = false;
  std::chrono::steady_clock::time_point start;
  std::shared_ptr<CaptureShared> shared;
  // The capture time of the first frame sent, which the video's times count from.
  std::optional<std::chrono::nanoseconds> origin;
  // Frame-size pictures for frames of another size, each reused once the encoder let go of it.
  PixelBuffers resized;
};

Result<CaptureHandler> create_capture_handler(const CaptureFlags& flags, const EncoderFactory& open_encoder);

// Runs on the capture thread under the handler lock, once per frame.
Status on_frame_arrived(CaptureHandler& handler, const CapturedFrame& frame, std::atomic<bool>& halt);

// The frame cut or padded with opaque black at the right and bottom to the handler's frame size;
// never scaled. The result holds a buffer of the handler's.
BgraFrame copy_to_frame_size(CaptureHandler& handler, const BgraFrame& frame);

// Ends the video and returns once the file is written and closed.
Status finish_encoder(std::unique_ptr<VideoEncoder> encoder);

// The handler behind the handler lock, shared by the capture thread and the recording; empty
// until the capture thread has built it.
struct SharedCaptureHandler {
  std::mutex lock;
  std::optional<CaptureHandler> handler;
};

// Takes the encoder out under the handler lock and finishes it if it was still there: whichever
// of the frame handler and a stopping command comes first finishes the file, exactly once.
Status finish_remaining_encoder(SharedCaptureHandler& shared);

}  // namespace pelko
