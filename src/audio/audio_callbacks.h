#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "audio/wav_writer.h"

namespace pelko {

constexpr float sample_to_float(std::int16_t x) { return static_cast<float>(x) / 32768.0f; }
constexpr float sample_to_float(std::uint16_t x) { return (static_cast<float>(x) - 32768.0f) / 32768.0f; }
constexpr float sample_to_float(float x) { return x; }

// What a capture shares with the audio library's capture thread. Each slot has its own lock,
// and no one holds both at once.
class CaptureSlots {
 public:
  CaptureSlots(std::chrono::steady_clock::time_point start, WavWriter writer)
      : start_(start), writer_(std::move(writer)) {}

  // Milliseconds since the start instant of the first buffer, once one has arrived.
  std::optional<double> first_sample_ms() {
    std::lock_guard lock(first_sample_mutex_);
    return first_sample_ms_;
  }

  // Leaves the writer slot empty: later buffers are dropped.
  std::optional<WavWriter> take_writer() {
    std::lock_guard lock(writer_mutex_);
    return std::exchange(writer_, std::nullopt);
  }

  // The size fields brought up to what the file holds, so that a crash keeps a readable file.
  void write_sizes() {
    std::lock_guard lock(writer_mutex_);
    if (writer_) (void)writer_->write_sizes();
  }

  void stamp_first_sample() {
    std::lock_guard lock(first_sample_mutex_);
    if (first_sample_ms_) return;
    auto elapsed = std::chrono::steady_clock::now() - start_;
    first_sample_ms_ = elapsed.count() < 0 ? 0.0 : std::chrono::duration<double, std::milli>(elapsed).count();
  }

  void append(std::span<const float> samples) {
    std::lock_guard lock(writer_mutex_);
    // A failed write is not fatal to the track: the next samples are still tried.
    if (writer_) (void)writer_->write_samples(samples);
  }

 private:
  std::chrono::steady_clock::time_point start_;
  std::mutex first_sample_mutex_;
  std::optional<double> first_sample_ms_;
  std::mutex writer_mutex_;
  std::optional<WavWriter> writer_;
};

// The data callback for streams delivering samples of type Sample (int16_t, uint16_t, float).
// Runs on the audio library's time-critical thread.
template <class Sample>
void on_audio_samples(CaptureSlots& slots, std::span<const std::byte> bytes) {
  slots.stamp_first_sample();
  std::size_t count = bytes.size() / sizeof(Sample);
  if constexpr (std::is_same_v<Sample, float>) {
    if (reinterpret_cast<std::uintptr_t>(bytes.data()) % alignof(float) == 0) {
      slots.append({reinterpret_cast<const float*>(bytes.data()), count});
      return;
    }
  }
  std::vector<float> converted(count);
  for (std::size_t i = 0; i < count; ++i) {
    Sample x;
    std::memcpy(&x, bytes.data() + i * sizeof(Sample), sizeof x);
    converted[i] = sample_to_float(x);
  }
  slots.append(converted);
}

// The error callback: one line on standard error; the capture goes on waiting for its stop.
void on_audio_stream_error(const std::string& text);

}  // namespace pelko
