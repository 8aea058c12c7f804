#include "recorder/capture_handler.h"

#include <algorithm>
#include <cstring>

#include "recorder/take_note.h"

namespace pelko {

namespace {

constexpr std::uint64_t kMinBitrate = 16'000'000;
constexpr std::uint64_t kMaxBitrate = 240'000'000;

}  // namespace

CaptureFlags make_capture_flags(std::uint32_t width, std::uint32_t height, std::uint32_t fps, std::string video_path,
                                std::chrono::steady_clock::time_point start, std::shared_ptr<CaptureShared> shared) {
  return {std::move(video_path), width, height, fps, start, std::move(shared)};
}

double elapsed_ms(std::chrono::steady_clock::time_point start) {
  auto elapsed = std::chrono::steady_clock::now() - start;
  if (elapsed.count() < 0) return 0.0;
  return std::chrono::duration<double, std::milli>(elapsed).count();
}

std::uint64_t encoder_bitrate(std::uint32_t width, std::uint32_t height, std::uint32_t fps) {
  std::uint64_t bitrate = std::uint64_t{width} * height * std::max<std::uint64_t>(fps, 1) / 5;
  return std::clamp(bitrate, kMinBitrate, kMaxBitrate);
}

Result<CaptureHandler> create_capture_handler(const CaptureFlags& flags, const EncoderFactory& open_encoder) {
  VideoEncoderSettings settings{flags.video_path, flags.width, flags.height, flags.fps,
                                encoder_bitrate(flags.width, flags.height, flags.fps)};
  // A take the program notes while it runs keeps the video's packet index beside it (the id
  // followed by kVideoIndexSuffix).
  if (flags.shared && flags.shared->note) settings.index = flags.video_path + ".index";
  auto encoder = open_encoder(settings);
  if (!encoder) return fail(encoder.error());
  CaptureHandler handler;
  handler.encoder = std::move(*encoder);
  handler.width = flags.width;
  handler.height = flags.height;
  handler.start = flags.start;
  handler.shared = flags.shared;
  return handler;
}

Status on_frame_arrived(CaptureHandler& handler, const CapturedFrame& frame, std::atomic<bool>& halt) {
  CaptureShared& shared = *handler.shared;
  // A stop wins over a pause: the file must be finished either way.
  if (shared.stop_requested.load()) {
    if (auto encoder = std::move(handler.encoder)) {
      if (auto finished = finish_encoder(std::move(encoder)); !finished) return finished;
    }
    halt = true;
    return {};
  }
  if (shared.paused.load()) return {};
  if (!handler.first_frame_seen) {
    handler.first_frame_seen = true;
    double offset = elapsed_ms(handler.start);
    {
      std::lock_guard lock(shared.first_frame_lock);
      shared.first_frame_offset_ms = offset;
    }
    if (shared.note) shared.note->add({{"firstFrameOffsetMs", offset}});
  }
  if (!handler.encoder) return {};

  if (!handler.origin) handler.origin = frame.timestamp;
  auto time = std::max(frame.timestamp - *handler.origin, std::chrono::nanoseconds{0});
  bool fits = frame.image.width == handler.width && frame.image.height == handler.height;
  BgraFrame image = fits ? frame.image : copy_to_frame_size(handler, frame.image);
  return handler.encoder->send(image, time);
}

BgraFrame copy_to_frame_size(CaptureHandler& handler, const BgraFrame& frame) {
  std::size_t stride = std::size_t{handler.width} * 4;
  std::size_t bytes = stride * handler.height;
  PixelBuffers::Lent resized = handler.resized.take(bytes);
  // Opaque black, every time: the uncovered part of a smaller frame.
  constexpr std::uint8_t kBlack[4] = {0, 0, 0, 0xFF};
  for (std::size_t offset = 0; offset < bytes; offset += 4) std::memcpy(resized.data + offset, kBlack, 4);
  std::uint32_t columns = std::min(frame.width, handler.width);
  std::uint32_t rows = std::min(frame.height, handler.height);
  for (std::uint32_t row = 0; row < rows; ++row) {
    std::memcpy(resized.data + row * stride, frame.pixels + row * frame.stride, std::size_t{columns} * 4);
  }
  return {resized.data, handler.width, handler.height, stride, std::move(resized.hold)};
}

Status finish_encoder(std::unique_ptr<VideoEncoder> encoder) { return encoder->finish(); }

Status finish_remaining_encoder(SharedCaptureHandler& shared) {
  std::lock_guard lock(shared.lock);
  if (!shared.handler) return {};
  if (auto encoder = std::move(shared.handler->encoder)) return finish_encoder(std::move(encoder));
  return {};
}

}  // namespace pelko
