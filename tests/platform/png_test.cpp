#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>

#include "platform/png/png.h"

namespace pelko {
namespace {

std::uint32_t big_endian(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

struct PngParts {
  std::vector<std::uint8_t> header;  // IHDR's data
  std::vector<std::uint8_t> image;   // every IDAT's data, joined
};

PngParts parts(const std::vector<std::uint8_t>& png) {
  PngParts out;
  constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(png.size() > 8 && std::memcmp(png.data(), kSignature, 8) == 0);
  for (std::size_t at = 8; at + 12 <= png.size();) {
    std::uint32_t length = big_endian(&png[at]);
    std::string type(reinterpret_cast<const char*>(&png[at + 4]), 4);
    const std::uint8_t* data = &png[at + 8];
    if (type == "IHDR") out.header.assign(data, data + length);
    if (type == "IDAT") out.image.insert(out.image.end(), data, data + length);
    at += 12 + length;
  }
  return out;
}

RgbaImage gradient(int width, int height) {
  RgbaImage image{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.pixels.insert(image.pixels.end(), {static_cast<std::uint8_t>(x * 3), static_cast<std::uint8_t>(y * 5),
                                               static_cast<std::uint8_t>(x ^ y), static_cast<std::uint8_t>(255 - x)});
    }
  }
  return image;
}

TEST(PngEncoder, WritesWhatTheDecoderReadsBack) {
  for (auto [width, height] : {std::pair{1, 1}, std::pair{37, 11}, std::pair{300, 200}}) {
    RgbaImage image = gradient(width, height);
    auto png = encode_png(image);
    ASSERT_TRUE(png) << png.error();
    auto decoded = decode_png(*png);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->width, width);
    EXPECT_EQ(decoded->height, height);
    EXPECT_EQ(decoded->pixels, image.pixels);
  }
}

TEST(PngEncoder, UsesRgbaTheFastestLevelAndTheSubFilterOnEveryRow) {
  RgbaImage image = gradient(64, 40);
  auto png = encode_png(image);
  ASSERT_TRUE(png) << png.error();
  PngParts found = parts(*png);
  ASSERT_EQ(found.header.size(), 13u);
  EXPECT_EQ(big_endian(&found.header[0]), 64u);
  EXPECT_EQ(big_endian(&found.header[4]), 40u);
  EXPECT_EQ(found.header[8], 8) << "bit depth";
  EXPECT_EQ(found.header[9], 6) << "colour type RGBA";
  EXPECT_EQ(found.header[12], 0) << "interlace";

  // The zlib header's level field: 0 is the fastest.
  ASSERT_GE(found.image.size(), 2u);
  EXPECT_EQ(found.image[1] >> 6, 0);

  std::vector<std::uint8_t> rows(40 * (1 + 64 * 4));
  uLongf size = rows.size();
  ASSERT_EQ(uncompress(rows.data(), &size, found.image.data(), found.image.size()), Z_OK);
  ASSERT_EQ(size, rows.size());
  for (std::size_t y = 0; y < 40; ++y) EXPECT_EQ(rows[y * (1 + 64 * 4)], 1) << "filter of row " << y;
}

TEST(PngEncoder, RefusesAnImageWithoutItsPixels) {
  EXPECT_FALSE(encode_png(RgbaImage{0, 0, {}}));
  EXPECT_FALSE(encode_png(RgbaImage{2, 2, std::vector<std::uint8_t>(12)}));
}

}  // namespace
}  // namespace pelko
