#include "audio/wav_writer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <utility>

namespace pelko {
namespace {

constexpr std::uint32_t kBytesPerSample = 4;
constexpr std::uint64_t kRiffOverheadBytes = kWavHeaderBytes - 8;

// KSDATAFORMAT_SUBTYPE_IEEE_FLOAT: 00000003-0000-0010-8000-00AA00389B71 in its stored byte order.
constexpr std::uint8_t kFloatSubFormat[16] = {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                              0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

void put_u16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

void put_u32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::array<std::uint8_t, kWavHeaderBytes> header(std::uint16_t channels, std::uint32_t sample_rate) {
  std::array<std::uint8_t, kWavHeaderBytes> h{};
  std::uint8_t* p = h.data();
  std::memcpy(p + 0, "RIFF", 4);
  std::memcpy(p + 8, "WAVE", 4);
  std::memcpy(p + 12, "fmt ", 4);
  put_u32(p + 16, 40);
  put_u16(p + 20, 0xFFFE);
  put_u16(p + 22, channels);
  put_u32(p + 24, sample_rate);
  put_u32(p + 28, sample_rate * channels * kBytesPerSample);
  put_u16(p + 32, static_cast<std::uint16_t>(channels * kBytesPerSample));
  put_u16(p + 34, 32);
  put_u16(p + 36, 22);
  put_u16(p + 38, 32);
  std::uint32_t mask_bits = channels < 18 ? channels : 18;
  put_u32(p + 40, (std::uint32_t{1} << mask_bits) - 1);
  std::memcpy(p + 44, kFloatSubFormat, 16);
  std::memcpy(p + 60, "data", 4);
  return h;
}

Status write_u32_at(OutputFile& file, std::uint64_t offset, std::uint32_t value) {
  char bytes[4];
  put_u32(reinterpret_cast<std::uint8_t*>(bytes), value);
  return file.write_at(offset, std::string_view(bytes, sizeof bytes));
}

}  // namespace

std::uint64_t max_wav_data_bytes(std::uint16_t channels) {
  std::uint64_t frame_bytes = std::uint64_t{channels} * kBytesPerSample;
  std::uint64_t room = std::uint64_t{0xFFFFFFFF} - kRiffOverheadBytes;
  return frame_bytes == 0 ? 0 : room / frame_bytes * frame_bytes;
}

Result<WavWriter> WavWriter::create(const std::filesystem::path& path, std::uint16_t channels,
                                    std::uint32_t sample_rate) {
  return create(path, channels, sample_rate, max_wav_data_bytes(channels));
}

Result<WavWriter> WavWriter::create(const std::filesystem::path& path, std::uint16_t channels,
                                    std::uint32_t sample_rate, std::uint64_t max_data_bytes) {
  if (channels == 0) return fail("A WAV file needs at least one channel");
  // The recording's own name: a link or a FIFO planted there is refused, not written through.
  auto file = OutputFile::create(path, OutputFile::Create::replace_regular, 0644);
  if (!file) return fail(file.error());
  auto h = header(channels, sample_rate);
  if (auto written = file->write_all(std::string_view(reinterpret_cast<const char*>(h.data()), h.size())); !written) {
    return fail(written.error());
  }
  return WavWriter(std::move(*file), channels, std::min(max_data_bytes, max_wav_data_bytes(channels)));
}

WavWriter::WavWriter(OutputFile file, std::uint16_t channels, std::uint64_t max_data_bytes)
    : file_(std::move(file)),
      channels_(channels),
      max_data_bytes_(max_data_bytes),
      buffer_(new std::byte[kBufferBytes]) {}

WavWriter::WavWriter(WavWriter&& other) noexcept
    : file_(std::move(other.file_)),
      channels_(other.channels_),
      max_data_bytes_(other.max_data_bytes_),
      buffer_(std::move(other.buffer_)),
      used_(std::exchange(other.used_, 0)),
      flushed_bytes_(std::exchange(other.flushed_bytes_, 0)) {}

WavWriter& WavWriter::operator=(WavWriter&& other) noexcept {
  if (this != &other) {
    file_ = std::move(other.file_);
    channels_ = other.channels_;
    max_data_bytes_ = other.max_data_bytes_;
    buffer_ = std::move(other.buffer_);
    used_ = std::exchange(other.used_, 0);
    flushed_bytes_ = std::exchange(other.flushed_bytes_, 0);
  }
  return *this;
}

WavWriter::~WavWriter() = default;

Status WavWriter::write_samples(std::span<const float> samples) {
  Status status;
  for (float sample : samples) {
    if (!file_.is_open() || data_bytes() + kBytesPerSample > max_data_bytes_) break;
    if (used_ + kBytesPerSample > kBufferBytes) {
      if (auto flushed = flush(); !flushed && status) status = flushed;
    }
    // IEEE float in little-endian order, as the file is.
    std::uint32_t bits;
    std::memcpy(&bits, &sample, sizeof bits);
    put_u32(reinterpret_cast<std::uint8_t*>(buffer_.get() + used_), bits);
    used_ += kBytesPerSample;
  }
  return status;
}

Status WavWriter::flush() {
  if (used_ == 0) return {};
  std::size_t written = 0;
  Status status = file_.write_all(std::string_view(reinterpret_cast<const char*>(buffer_.get()), used_), &written);
  flushed_bytes_ += written;
  used_ = 0;
  return status;
}

Status WavWriter::write_size_fields(std::uint64_t data) {
  Status status;
  for (auto [offset, value] : {std::pair<std::uint64_t, std::uint64_t>{4, data + kRiffOverheadBytes}, {64, data}}) {
    if (auto written = write_u32_at(file_, offset, static_cast<std::uint32_t>(value)); !written && status) {
      status = written;
    }
  }
  return status;
}

Status WavWriter::write_sizes() {
  if (!file_.is_open()) return fail("The WAV file is already finished");
  Status status = flush();
  std::uint64_t frame_bytes = std::uint64_t{channels_} * kBytesPerSample;
  if (auto written = write_size_fields(flushed_bytes_ / frame_bytes * frame_bytes); !written && status) {
    status = written;
  }
  return status;
}

Status WavWriter::finish() {
  if (!file_.is_open()) return fail("The WAV file is already finished");
  Status status = flush();
  std::uint64_t data = flushed_bytes_;
  if (auto written = write_size_fields(data); !written && status) status = written;
  if (auto closed = file_.close(); !closed && status) status = closed;
  if (status && data % (std::uint64_t{channels_} * kBytesPerSample) != 0) {
    status = fail("The WAV data does not end on a whole frame");
  }
  return status;
}

Result<WavFacts> repair_wav_sizes(const std::filesystem::path& path) {
  auto input = InputFile::open(path);
  if (!input) return fail(input.error());
  std::uint64_t size = input->size_bytes();
  auto bytes = input->read_up_to(kWavHeaderBytes);
  if (!bytes) return fail(bytes.error());
  if (bytes->size() < kWavHeaderBytes) return fail("the WAV file has no whole header");
  auto expected = header(0, 0);
  const auto* h = reinterpret_cast<const std::uint8_t*>(bytes->data());
  // Everything but the numbers that depend on the device must be this writer's header.
  for (std::size_t at : {0u, 8u, 12u, 60u}) {
    if (std::memcmp(h + at, expected.data() + at, 4) != 0) return fail("not a WAV file of a recording");
  }
  std::uint16_t channels = static_cast<std::uint16_t>(h[22] | h[23] << 8);
  if (channels == 0 || h[20] != 0xFE || h[21] != 0xFF) return fail("not a WAV file of a recording");
  std::uint64_t frame_bytes = std::uint64_t{channels} * kBytesPerSample;
  std::uint64_t data = std::min((size - kWavHeaderBytes) / frame_bytes * frame_bytes, max_wav_data_bytes(channels));
  auto read_u32 = [&](std::size_t at) {
    return std::uint32_t{h[at]} | std::uint32_t{h[at + 1]} << 8 | std::uint32_t{h[at + 2]} << 16 |
           std::uint32_t{h[at + 3]} << 24;
  };
  WavFacts facts{false, channels, read_u32(24), data};
  // A kill mid-write can leave part of a frame after the last whole one: no reader can use it,
  // and the RIFF size must end where the file ends.
  std::uint64_t tail = size - kWavHeaderBytes - data;
  bool partial_frame = tail > 0 && tail < frame_bytes;
  if (read_u32(4) == data + kRiffOverheadBytes && read_u32(64) == data && !partial_frame) return facts;
  auto file = OutputFile::create(path, OutputFile::Create::update_regular);
  if (!file) return fail(file.error());
  if (partial_frame) {
    if (auto cut = file->truncate(kWavHeaderBytes + data); !cut) return fail(cut.error());
  }
  for (auto [offset, value] : {std::pair<std::uint64_t, std::uint64_t>{4, data + kRiffOverheadBytes}, {64, data}}) {
    if (auto written = write_u32_at(*file, offset, static_cast<std::uint32_t>(value)); !written) {
      return fail(written.error());
    }
  }
  if (auto closed = file->close(); !closed) return fail(closed.error());
  facts.repaired = true;
  return facts;
}

}  // namespace pelko
