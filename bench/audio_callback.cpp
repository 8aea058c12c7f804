// Time the audio data callback takes per buffer: stamp, conversion and buffered WAV appends.
//   pelko_audio_callback_bench [buffers]
// Buffers of 480 stereo frames (10 ms at 48 kHz), as a shared-mode device delivers them.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "audio/audio_callbacks.h"

namespace {

constexpr std::size_t kFrames = 480;
constexpr std::size_t kChannels = 2;

template <class Sample>
void measure(const char* label, int buffers, const std::filesystem::path& path) {
  auto writer = pelko::WavWriter::create(path, kChannels, 48000);
  if (!writer) {
    std::printf("%s: %s\n", label, writer.error().c_str());
    std::exit(1);
  }
  pelko::CaptureSlots slots(std::chrono::steady_clock::now(), std::move(*writer));
  std::vector<Sample> samples(kFrames * kChannels);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<Sample>(i % 1000);
  std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(samples.data()), samples.size() * sizeof(Sample));

  std::vector<double> micros;
  micros.reserve(static_cast<std::size_t>(buffers));
  for (int i = 0; i < buffers; ++i) {
    auto before = std::chrono::steady_clock::now();
    pelko::on_audio_samples<Sample>(slots, bytes);
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - before).count());
  }
  auto finished = slots.take_writer()->finish();
  if (!finished) std::printf("%s: finishing failed: %s\n", label, finished.error().c_str());

  std::sort(micros.begin(), micros.end());
  double total = 0;
  for (double m : micros) total += m;
  std::printf(
      "audio callback, %s, %zu frames x %zu channels: mean %.2f us, median %.2f us, p99 %.2f us, max %.2f us"
      " per buffer (budget 10,000 us)\n",
      label, kFrames, kChannels, total / static_cast<double>(micros.size()), micros[micros.size() / 2],
      micros[micros.size() * 99 / 100], micros.back());
}

}  // namespace

int main(int argc, char** argv) {
  int buffers = argc > 1 ? std::atoi(argv[1]) : 20000;
  auto folder = std::filesystem::temp_directory_path();
  auto path = folder / ("pelko-audio-bench-" + std::to_string(getpid()) + ".wav");
  measure<std::int16_t>("I16", buffers, path);
  measure<float>("F32", buffers, path);
  std::filesystem::remove(path);
}
