#include "platform/ffmpeg/bgra_to_i420.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace pelko {
namespace {

struct Yuv {
  double y, u, v;
};

// Limited-range BT.709 of one colour, in floating point.
Yuv bt709(double r, double g, double b) {
  double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  return {16 + 219 * y / 255, 128 + 224 * (b - y) / 1.8556 / 255, 128 + 224 * (r - y) / 1.5748 / 255};
}

struct Planes {
  std::vector<std::uint8_t> y, u, v;
};

// Converts `width` × `height` pixels given as 0xRRGGBB, in rows `stride` pixels apart (padding
// filled with a colour that must not show), with plane strides wider than the picture.
Planes convert(const std::vector<std::uint32_t>& rgb, std::uint32_t width, std::uint32_t height, std::uint32_t stride) {
  std::vector<std::uint8_t> bgra(std::size_t{stride} * height * 4, 0x77);
  for (std::uint32_t row = 0; row < height; ++row) {
    for (std::uint32_t column = 0; column < width; ++column) {
      std::uint32_t colour = rgb[row * width + column];
      std::uint8_t* pixel = &bgra[(std::size_t{row} * stride + column) * 4];
      pixel[0] = colour & 0xFF;
      pixel[1] = (colour >> 8) & 0xFF;
      pixel[2] = (colour >> 16) & 0xFF;
      pixel[3] = 0;  // alpha means nothing
    }
  }
  int strides[3] = {static_cast<int>(width) + 8, static_cast<int>(width / 2) + 8, static_cast<int>(width / 2) + 8};
  Planes planes{std::vector<std::uint8_t>(std::size_t(strides[0]) * height),
                std::vector<std::uint8_t>(std::size_t(strides[1]) * height / 2),
                std::vector<std::uint8_t>(std::size_t(strides[2]) * height / 2)};
  std::uint8_t* out[3] = {planes.y.data(), planes.u.data(), planes.v.data()};
  bgra_to_i420(bgra.data(), std::size_t{stride} * 4, width, height, out, strides);
  // Back to the picture's own width, without the padding.
  auto trim = [&](std::vector<std::uint8_t>& plane, int plane_stride, std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> trimmed;
    for (std::uint32_t row = 0; row < h; ++row) {
      trimmed.insert(trimmed.end(), plane.begin() + row * plane_stride, plane.begin() + row * plane_stride + w);
    }
    plane = trimmed;
  };
  trim(planes.y, strides[0], width, height);
  trim(planes.u, strides[1], width / 2, height / 2);
  trim(planes.v, strides[2], width / 2, height / 2);
  return planes;
}

TEST(BgraToI420, SolidColoursMatchBt709InLimitedRange) {
  const std::array<std::uint32_t, 9> colours = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF,
                                                0x808080, 0x2040E0, 0xE0A010, 0x123456};
  for (std::uint32_t colour : colours) {
    Planes planes = convert(std::vector<std::uint32_t>(4 * 2, colour), 4, 2, 6);
    Yuv want = bt709((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
    for (std::uint8_t y : planes.y) EXPECT_LE(std::abs(y - want.y), 0.51) << std::hex << colour;
    for (std::uint8_t u : planes.u) EXPECT_LE(std::abs(u - want.u), 0.51) << std::hex << colour;
    for (std::uint8_t v : planes.v) EXPECT_LE(std::abs(v - want.v), 0.51) << std::hex << colour;
  }
  // The ends of the range, exactly.
  Planes black = convert(std::vector<std::uint32_t>(4, 0x000000), 2, 2, 2);
  Planes white = convert(std::vector<std::uint32_t>(4, 0xFFFFFF), 2, 2, 2);
  EXPECT_EQ(black.y[0], 16);
  EXPECT_EQ(white.y[0], 235);
  EXPECT_EQ(black.u[0], 128);
  EXPECT_EQ(white.v[0], 128);
}

// Each chroma sample is the mean of its own 2 × 2 pixels, and each luma sample its own pixel's,
// on a picture wide enough for the vector loops and an odd tail of pixel pairs.
TEST(BgraToI420, EachSampleComesFromItsOwnPixels) {
  constexpr std::uint32_t kWidth = 70;
  constexpr std::uint32_t kHeight = 6;
  std::vector<std::uint32_t> rgb(kWidth * kHeight);
  std::uint32_t seed = 7;
  for (auto& colour : rgb) colour = (seed = seed * 1664525 + 1013904223) >> 8;
  Planes planes = convert(rgb, kWidth, kHeight, kWidth + 3);
  auto channel = [&](std::uint32_t x, std::uint32_t y, int shift) {
    return double((rgb[y * kWidth + x] >> shift) & 0xFF);
  };
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      Yuv want = bt709(channel(x, y, 16), channel(x, y, 8), channel(x, y, 0));
      ASSERT_LE(std::abs(planes.y[y * kWidth + x] - want.y), 0.51) << x << "," << y;
    }
  }
  for (std::uint32_t y = 0; y < kHeight / 2; ++y) {
    for (std::uint32_t x = 0; x < kWidth / 2; ++x) {
      double r = 0, g = 0, b = 0;
      for (std::uint32_t dy = 0; dy < 2; ++dy) {
        for (std::uint32_t dx = 0; dx < 2; ++dx) {
          r += channel(2 * x + dx, 2 * y + dy, 16) / 4;
          g += channel(2 * x + dx, 2 * y + dy, 8) / 4;
          b += channel(2 * x + dx, 2 * y + dy, 0) / 4;
        }
      }
      Yuv want = bt709(r, g, b);
      ASSERT_LE(std::abs(planes.u[y * kWidth / 2 + x] - want.u), 0.51) << x << "," << y;
      ASSERT_LE(std::abs(planes.v[y * kWidth / 2 + x] - want.v), 0.51) << x << "," << y;
    }
  }
}

// The vector loops give the bytes of the integer formula exactly, at a screen's width and at
// widths that leave a tail of every length for the plain loops.
TEST(BgraToI420, GivesTheIntegerFormulasBytesAtEveryWidth) {
  // BT.709 limited range scaled by 2^16, rounded: Y from one pixel, U and V from sums of four.
  auto luma = [](int r, int g, int b) { return (11966 * r + 40254 * g + 4064 * b + (16 << 16) + (1 << 15)) >> 16; };
  auto u = [](int r, int g, int b) { return (-6596 * r - 22188 * g + 28784 * b + (128 << 18) + (1 << 17)) >> 18; };
  auto v = [](int r, int g, int b) { return (28784 * r - 26145 * g - 2639 * b + (128 << 18) + (1 << 17)) >> 18; };
  std::uint32_t seed = 11;
  for (std::uint32_t width : {1920u, 64u, 66u, 94u, 96u, 2u}) {
    constexpr std::uint32_t kHeight = 4;
    std::vector<std::uint32_t> rgb(width * kHeight);
    for (auto& colour : rgb) colour = (seed = seed * 1664525 + 1013904223) >> 8;
    // The extremes too, where a saturating or carrying sum would show.
    rgb[0] = 0xFFFFFF;
    rgb[1] = 0x000000;
    Planes planes = convert(rgb, width, kHeight, width + 1);
    auto channel = [&](std::uint32_t x, std::uint32_t y, int shift) {
      return int((rgb[y * width + x] >> shift) & 0xFF);
    };
    for (std::uint32_t y = 0; y < kHeight; ++y) {
      for (std::uint32_t x = 0; x < width; ++x) {
        ASSERT_EQ(planes.y[y * width + x], luma(channel(x, y, 16), channel(x, y, 8), channel(x, y, 0)))
            << width << ": " << x << "," << y;
      }
    }
    for (std::uint32_t y = 0; y < kHeight / 2; ++y) {
      for (std::uint32_t x = 0; x < width / 2; ++x) {
        int r = 0, g = 0, b = 0;
        for (std::uint32_t dy = 0; dy < 2; ++dy) {
          for (std::uint32_t dx = 0; dx < 2; ++dx) {
            r += channel(2 * x + dx, 2 * y + dy, 16);
            g += channel(2 * x + dx, 2 * y + dy, 8);
            b += channel(2 * x + dx, 2 * y + dy, 0);
          }
        }
        ASSERT_EQ(planes.u[y * width / 2 + x], u(r, g, b)) << width << ": " << x << "," << y;
        ASSERT_EQ(planes.v[y * width / 2 + x], v(r, g, b)) << width << ": " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace pelko
