// The packet index an unfinished MP4 keeps beside it: enough to rebuild the file's own index
// from its media data after a crash. All numbers little-endian.
//
//   header: "PLKVIDX1", width u32, height u32, fps u32, time base num i32 and den i32,
//           parameter sets' size u32, then the codec's parameter sets as the encoder gave them
//   then one 40-byte record per packet: offset u64 (in the MP4), size u32, flags u32 (1: key),
//           pts i64, dts i64, duration i64 (in the time base)
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace pelko::video_index {

inline constexpr std::string_view kMagic = "PLKVIDX1";
inline constexpr std::size_t kFixedHeaderBytes = 8 + 6 * 4;
inline constexpr std::size_t kRecordBytes = 40;
inline constexpr std::uint32_t kKeyFlag = 1;

struct Header {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fps = 0;
  std::int32_t time_base_num = 1;
  std::int32_t time_base_den = 1;
  std::string parameter_sets;
};

struct Record {
  std::uint64_t offset = 0;
  std::uint32_t size = 0;
  std::uint32_t flags = 0;
  std::int64_t pts = 0;
  std::int64_t dts = 0;
  std::int64_t duration = 0;
};

template <class T>
void put(std::string& out, T value) {
  auto bits = static_cast<std::make_unsigned_t<T>>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i) out += static_cast<char>((bits >> (8 * i)) & 0xFF);
}

template <class T>
T get(std::string_view in, std::size_t at) {
  std::make_unsigned_t<T> bits = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    bits |= static_cast<std::make_unsigned_t<T>>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  }
  return static_cast<T>(bits);
}

inline std::string header_bytes(const Header& h) {
  std::string out(kMagic);
  put(out, h.width);
  put(out, h.height);
  put(out, h.fps);
  put(out, h.time_base_num);
  put(out, h.time_base_den);
  put(out, static_cast<std::uint32_t>(h.parameter_sets.size()));
  out += h.parameter_sets;
  return out;
}

inline void append_record(std::string& out, const Record& r) {
  put(out, r.offset);
  put(out, r.size);
  put(out, r.flags);
  put(out, r.pts);
  put(out, r.dts);
  put(out, r.duration);
}

// The header and where the records begin; false when the bytes are no index.
inline bool read_header(std::string_view in, Header& h, std::size_t& records_at) {
  if (in.size() < kFixedHeaderBytes || in.substr(0, kMagic.size()) != kMagic) return false;
  h.width = get<std::uint32_t>(in, 8);
  h.height = get<std::uint32_t>(in, 12);
  h.fps = get<std::uint32_t>(in, 16);
  h.time_base_num = get<std::int32_t>(in, 20);
  h.time_base_den = get<std::int32_t>(in, 24);
  auto sets = get<std::uint32_t>(in, 28);
  if (in.size() - kFixedHeaderBytes < sets) return false;
  h.parameter_sets = std::string(in.substr(kFixedHeaderBytes, sets));
  records_at = kFixedHeaderBytes + sets;
  return true;
}

inline Record read_record(std::string_view in, std::size_t at) {
  return {get<std::uint64_t>(in, at),     get<std::uint32_t>(in, at + 8), get<std::uint32_t>(in, at + 12),
          get<std::int64_t>(in, at + 16), get<std::int64_t>(in, at + 24), get<std::int64_t>(in, at + 32)};
}

}  // namespace pelko::video_index
