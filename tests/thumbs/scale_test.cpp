#include <gtest/gtest.h>

#include <limits>

#include "thumbs/scale.h"

namespace pelko {
namespace {

BgrxImage image(std::int32_t width, std::int32_t height, std::vector<std::uint8_t> bytes = {}) {
  if (bytes.empty()) bytes.assign(static_cast<std::size_t>(width) * height * 4, 0);
  return {width, height, std::move(bytes)};
}

TEST(ScaledSize, FollowsTheTargetWidthAndNeverEnlarges) {
  struct Case {
    std::int32_t width, height, max_w;
    PixelSize expected;
  };
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  const Case cases[] = {
      {1920, 1080, 360, {360, 203}},  // 202.5 rounds away from zero
      {200, 100, 360, {200, 100}},     {360, 240, 360, {360, 240}},     {361, 240, 360, {360, 239}},  // 239.33
      {1920, 1080, 0, {32, 18}},       {1920, 1080, -5, {32, 18}},      {1920, 1080, kMin, {32, 18}},
      {1920, 1080, 5000, {1024, 576}}, {1920, 1080, kMax, {1024, 576}}, {5000, 2, 32, {32, 1}},  // 0.0128 raised to 1
      {30, 20, 0, {30, 20}},      // narrower than the smallest target
      {4000, 30, 100, {100, 1}},  // 0.75 rounds up
      {4000, 20, 100, {100, 1}},  // 0.5 rounds away from zero
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scaled_size(c.width, c.height, c.max_w), c.expected) << c.width << " x " << c.height << " at " << c.max_w;
  }
}

TEST(AreaAverage, EachTargetPixelIsTheMeanOfTheAreaItCovers) {
  // Three columns onto two: the middle source column is shared half and half.
  BgrxImage source = image(3, 1, {0, 10, 200, 9, 90, 40, 100, 9, 180, 70, 0, 9});
  BgrxImage target = image(2, 1);
  scale_area_average(source, target);
  // Blue (0 + 90 / 2) / 1.5 = 30 and (90 / 2 + 180) / 1.5 = 150; green and red the same way.
  EXPECT_EQ(target.bytes, (std::vector<std::uint8_t>{30, 20, 167, 0, 150, 60, 33, 0}));

  // Two by two blocks onto one pixel each, rows and columns alike.
  BgrxImage blocks = image(
      4, 2, {10, 0, 0, 0, 30, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 50, 0, 0, 0, 70, 0, 0, 0, 200, 0, 0, 0, 100, 0, 0, 0});
  BgrxImage halves = image(2, 1);
  scale_area_average(blocks, halves);
  EXPECT_EQ(halves.bytes, (std::vector<std::uint8_t>{40, 0, 0, 0, 100, 0, 0, 0}));
}

TEST(AreaAverage, KeepsAPlainColourExactAtAnyRatio) {
  BgrxImage source = image(1920, 1080);
  for (std::size_t i = 0; i < source.bytes.size(); i += 4) {
    source.bytes[i] = 255;
    source.bytes[i + 1] = 128;
    source.bytes[i + 2] = 1;
  }
  for (PixelSize size : {PixelSize{360, 203}, PixelSize{1024, 576}, PixelSize{1919, 1}, PixelSize{1, 1079}}) {
    BgrxImage target = image(size.width, size.height);
    scale_area_average(source, target);
    for (std::size_t i = 0; i < target.bytes.size(); i += 4) {
      ASSERT_EQ(target.bytes[i], 255) << size.width << " x " << size.height << " at " << i / 4;
      ASSERT_EQ(target.bytes[i + 1], 128);
      ASSERT_EQ(target.bytes[i + 2], 1);
    }
  }
}

TEST(AreaAverage, CopiesASourceOfTheTargetsSize) {
  BgrxImage source =
      image(3, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24});
  BgrxImage target = image(3, 2);
  scale_area_average(source, target);
  EXPECT_EQ(target.bytes, source.bytes);
}

}  // namespace
}  // namespace pelko
