#include "lib/unicode_text.h"

#include <optional>

namespace pelko {

namespace {

struct Scalar {
  char32_t value;
  std::size_t size_bytes;
};

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The scalar that starts at `at`, or nullopt when the bytes there are not well-formed UTF-8.
std::optional<Scalar> decode_at(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(at);
  if (lead < 0x80) return Scalar{lead, 1};
  std::size_t size = 0;
  char32_t value = 0;
  char32_t smallest = 0;
  if ((lead & 0xE0) == 0xC0) size = 2, value = lead & 0x1F, smallest = 0x80;
  else if ((lead & 0xF0) == 0xE0) size = 3, value = lead & 0x0F, smallest = 0x800;
  else if ((lead & 0xF8) == 0xF0) size = 4, value = lead & 0x07, smallest = 0x10000;
  else return std::nullopt;
  if (at + size > text.size()) return std::nullopt;
  for (std::size_t k = 1; k < size; ++k) {
    if (!is_continuation(byte(at + k))) return std::nullopt;
    value = value << 6 | (byte(at + k) & 0x3F);
  }
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  return Scalar{value, size};
}

// The White_Space property of the Unicode Character Database.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    auto scalar = decode_at(bytes, at);
    if (!scalar) return false;
    at += scalar->size_bytes;
  }
  return true;
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    auto scalar = decode_at(text, begin);
    if (!scalar || !is_white_space(scalar->value)) break;
    begin += scalar->size_bytes;
  }
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t last = end - 1;
    while (last > begin && is_continuation(static_cast<unsigned char>(text[last]))) --last;
    auto scalar = decode_at(text, last);
    if (!scalar || last + scalar->size_bytes != end || !is_white_space(scalar->value)) break;
    end = last;
  }
  return text.substr(begin, end - begin);
}

std::string_view first_scalars(std::string_view text, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (is_continuation(static_cast<unsigned char>(text[at]))) continue;
    if (seen == count) return text.substr(0, at);
    ++seen;
  }
  return text;
}

}  // namespace pelko
