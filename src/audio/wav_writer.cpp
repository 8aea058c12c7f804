#include "audio/wav_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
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

// Writes all of `bytes` at the file's position; answers how many made it and the error, if any.
std::pair<std::size_t, int> write_all(int fd, const std::byte* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return {done, errno};
    }
    done += static_cast<std::size_t>(n);
  }
  return {done, 0};
}

Status write_u32_at(int fd, off_t offset, std::uint32_t value) {
  std::uint8_t bytes[4];
  put_u32(bytes, value);
  ssize_t n = ::pwrite(fd, bytes, sizeof bytes, offset);
  if (n < 0) return fail(os_error_text(errno));
  if (n != sizeof bytes) return fail(os_error_text(EIO));
  return {};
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
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail(os_error_text(errno));
  WavWriter writer(fd, channels, std::min(max_data_bytes, max_wav_data_bytes(channels)));
  auto h = header(channels, sample_rate);
  auto [written, error] = write_all(fd, reinterpret_cast<const std::byte*>(h.data()), h.size());
  if (error != 0) return fail(os_error_text(error));
  if (written != h.size()) return fail(os_error_text(EIO));
  return writer;
}

WavWriter::WavWriter(int fd, std::uint16_t channels, std::uint64_t max_data_bytes)
    : fd_(fd), channels_(channels), max_data_bytes_(max_data_bytes), buffer_(new std::byte[kBufferBytes]) {}

WavWriter::WavWriter(WavWriter&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      channels_(other.channels_),
      max_data_bytes_(other.max_data_bytes_),
      buffer_(std::move(other.buffer_)),
      used_(std::exchange(other.used_, 0)),
      flushed_bytes_(std::exchange(other.flushed_bytes_, 0)) {}

WavWriter& WavWriter::operator=(WavWriter&& other) noexcept {
  if (this != &other) {
    close_file();
    fd_ = std::exchange(other.fd_, -1);
    channels_ = other.channels_;
    max_data_bytes_ = other.max_data_bytes_;
    buffer_ = std::move(other.buffer_);
    used_ = std::exchange(other.used_, 0);
    flushed_bytes_ = std::exchange(other.flushed_bytes_, 0);
  }
  return *this;
}

WavWriter::~WavWriter() { close_file(); }

void WavWriter::close_file() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

Status WavWriter::write_samples(std::span<const float> samples) {
  Status status;
  for (float sample : samples) {
    if (fd_ < 0 || data_bytes() + kBytesPerSample > max_data_bytes_) break;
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
  auto [written, error] = write_all(fd_, buffer_.get(), used_);
  flushed_bytes_ += written;
  used_ = 0;
  if (error != 0) return fail(os_error_text(error));
  return {};
}

Status WavWriter::finish() {
  if (fd_ < 0) return fail("The WAV file is already finished");
  Status status = flush();
  std::uint64_t data = flushed_bytes_;
  for (auto [offset, value] : {std::pair<off_t, std::uint64_t>{4, data + kRiffOverheadBytes}, {64, data}}) {
    if (auto written = write_u32_at(fd_, offset, static_cast<std::uint32_t>(value)); !written && status) {
      status = written;
    }
  }
  if (::close(std::exchange(fd_, -1)) != 0 && status) status = fail(os_error_text(errno));
  if (status && data % (std::uint64_t{channels_} * kBytesPerSample) != 0) {
    status = fail("The WAV data does not end on a whole frame");
  }
  return status;
}

}  // namespace pelko
