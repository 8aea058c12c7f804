#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace pelko::test {

inline std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::uint32_t u32_at(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return std::uint32_t{bytes.at(offset)} | std::uint32_t{bytes.at(offset + 1)} << 8 |
         std::uint32_t{bytes.at(offset + 2)} << 16 | std::uint32_t{bytes.at(offset + 3)} << 24;
}

inline std::uint16_t u16_at(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes.at(offset) | bytes.at(offset + 1) << 8);
}

// The samples after the 68-byte header, little-endian floats.
inline std::vector<float> samples_of(const std::vector<std::uint8_t>& bytes) {
  std::vector<float> samples;
  for (std::size_t at = 68; at + 4 <= bytes.size(); at += 4) {
    std::uint32_t bits = u32_at(bytes, at);
    float sample;
    std::memcpy(&sample, &bits, sizeof sample);
    samples.push_back(sample);
  }
  return samples;
}

}  // namespace pelko::test
