#include "thumbs/scale.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace pelko {

namespace {

// Source pixels [first, first + weights.size()) and how much of each falls into one target
// pixel, in units where a source pixel is `target` wide and a target pixel `source` wide.
struct Taps {
  std::vector<std::int64_t> first;
  std::vector<std::size_t> start;  // into weights; one more entry than target pixels
  std::vector<std::uint32_t> weights;
};

Taps taps(std::int64_t source, std::int64_t target) {
  Taps out;
  out.start.push_back(0);
  for (std::int64_t j = 0; j < target; ++j) {
    std::int64_t from = j * source;
    std::int64_t to = (j + 1) * source;
    std::int64_t first = from / target;
    std::int64_t last = (to - 1) / target;
    out.first.push_back(first);
    for (std::int64_t i = first; i <= last; ++i) {
      std::int64_t overlap = std::min((i + 1) * target, to) - std::max(i * target, from);
      out.weights.push_back(static_cast<std::uint32_t>(overlap));
    }
    out.start.push_back(out.weights.size());
  }
  return out;
}

}  // namespace

std::int32_t target_width(std::int32_t max_w) { return std::clamp<std::int32_t>(max_w, 32, 1024); }

PixelSize scaled_size(std::int32_t width, std::int32_t height, std::int32_t max_w) {
  std::int32_t target = target_width(max_w);
  if (target >= width) return {width, height};
  double scaled = std::max(std::round(static_cast<double>(target) * height / width), 1.0);
  constexpr double kLargest = std::numeric_limits<std::int32_t>::max();
  return {target, static_cast<std::int32_t>(std::min(scaled, kLargest))};
}

void scale_area_average(const BgrxImage& source, BgrxImage& target) {
  const std::int64_t sw = source.width;
  const std::int64_t sh = source.height;
  const std::int64_t tw = target.width;
  const std::int64_t th = target.height;
  if (sw == tw && sh == th) {
    std::memcpy(target.bytes.data(), source.bytes.data(), source.bytes.size());
    return;
  }
  Taps columns = taps(sw, tw);
  // Sums of up to 255 × sw × sh: 64 bits hold them for any image that fits in memory.
  std::vector<std::uint64_t> row(static_cast<std::size_t>(tw) * 3);
  std::vector<std::uint64_t> sums(static_cast<std::size_t>(tw * th) * 3, 0);
  for (std::int64_t y = 0; y < sh; ++y) {
    const std::uint8_t* in = source.bytes.data() + static_cast<std::size_t>(y * sw) * 4;
    for (std::int64_t j = 0; j < tw; ++j) {
      std::uint64_t b = 0, g = 0, r = 0;
      const std::uint8_t* pixel = in + columns.first[j] * 4;
      for (std::size_t k = columns.start[j]; k < columns.start[j + 1]; ++k, pixel += 4) {
        std::uint64_t weight = columns.weights[k];
        b += weight * pixel[0];
        g += weight * pixel[1];
        r += weight * pixel[2];
      }
      row[j * 3] = b;
      row[j * 3 + 1] = g;
      row[j * 3 + 2] = r;
    }
    // A source row falls into one or two target rows.
    std::int64_t from = y * th;
    std::int64_t to = (y + 1) * th;
    for (std::int64_t k = from / sh; k <= (to - 1) / sh; ++k) {
      std::uint64_t weight = static_cast<std::uint64_t>(std::min(to, (k + 1) * sh) - std::max(from, k * sh));
      std::uint64_t* out = sums.data() + static_cast<std::size_t>(k * tw) * 3;
      for (std::size_t i = 0; i < row.size(); ++i) out[i] += weight * row[i];
    }
  }
  const std::uint64_t area = static_cast<std::uint64_t>(sw * sh);
  for (std::size_t p = 0; p < static_cast<std::size_t>(tw * th); ++p) {
    std::uint8_t* out = target.bytes.data() + p * 4;
    for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>((sums[p * 3 + c] + area / 2) / area);
    out[3] = 0;
  }
}

}  // namespace pelko
