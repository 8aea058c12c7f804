#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "framework/result.h"
#include "platform/files.h"

namespace pelko {

inline constexpr std::size_t kWavHeaderBytes = 68;

// The most sample bytes a WAV file can describe with `channels` channels: its RIFF size field
// (data + 60) must fit 32 bits, and the data must end on a whole frame.
std::uint64_t max_wav_data_bytes(std::uint16_t channels);

// Writes interleaved 32-bit float samples into a WAV file with the extensible format chunk,
// through an 8 KiB buffer. The size fields read 0 until finish() writes them.
// Samples past the file's limit are dropped, so the sizes always describe what the file holds.
class WavWriter {
 public:
  static Result<WavWriter> create(const std::filesystem::path& path, std::uint16_t channels, std::uint32_t sample_rate);
  // A lower limit than the format's own (tests).
  static Result<WavWriter> create(const std::filesystem::path& path, std::uint16_t channels, std::uint32_t sample_rate,
                                  std::uint64_t max_data_bytes);

  WavWriter(WavWriter&& other) noexcept;
  WavWriter& operator=(WavWriter&& other) noexcept;
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;
  ~WavWriter();

  // Appends each sample; an I/O failure loses the buffered samples, is reported, and the
  // following samples are still tried.
  Status write_samples(std::span<const float> samples);

  // Flushes the buffer and writes both size fields. Fails on an I/O error, or when the data
  // does not end on a whole frame (the sizes are written all the same).
  Status finish();

  // Flushes the buffer and writes both size fields for the whole frames written so far, leaving
  // the file open: a file cut off later (a crash) still reads up to here.
  Status write_sizes();

  // Sample bytes written or buffered so far.
  std::uint64_t data_bytes() const { return flushed_bytes_ + used_; }

 private:
  WavWriter(OutputFile file, std::uint16_t channels, std::uint64_t max_data_bytes);
  Status flush();
  Status write_size_fields(std::uint64_t data);

  static constexpr std::size_t kBufferBytes = 8 * 1024;

  OutputFile file_;
  std::uint16_t channels_ = 0;
  std::uint64_t max_data_bytes_ = 0;
  std::unique_ptr<std::byte[]> buffer_;
  std::size_t used_ = 0;
  std::uint64_t flushed_bytes_ = 0;
};

// What a WAV file of this writer's layout holds, and whether its sizes had to be set.
struct WavFacts {
  bool repaired = false;
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;
  std::uint64_t data_bytes = 0;
  double duration_ms() const {
    return sample_rate == 0 ? 0 : static_cast<double>(data_bytes) / (4.0 * channels) * 1000.0 / sample_rate;
  }
};

// Sets the size fields of a WAV file whose writer never finished to the whole frames it holds
// (a file whose sizes are right is left alone); fails when it is no WAV file of this layout.
Result<WavFacts> repair_wav_sizes(const std::filesystem::path& path);

}  // namespace pelko
