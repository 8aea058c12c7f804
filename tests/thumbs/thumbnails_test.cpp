// Thumbnails on a fake of the desktop's pixels.
#include <gtest/gtest.h>

#include <optional>

#include "data_url.h"
#include "support/commands.h"
#include "thumbs/thumbnails.h"

namespace pelko {
namespace {

// A desktop whose windows and screen show one colour everywhere, bytes in the platform's order.
class FakePixels final : public PixelSource {
 public:
  Result<PixelSize> size = PixelSize{1920, 1080};
  bool copy_fails = false;
  std::uint8_t pixel[4] = {0x10, 0x20, 0x30, 0x00};
  std::optional<PixelSize> window_asked;
  std::optional<ScreenRect> screen_asked;

  Result<PixelSize> window_size(WindowHandle) override { return size; }
  Result<BgrxImage> window_pixels(WindowHandle, std::int32_t width, std::int32_t height) override {
    window_asked = PixelSize{width, height};
    if (copy_fails) return fail("BadMatch (invalid parameter attributes)");
    return filled(width, height);
  }
  Result<BgrxImage> screen_pixels(const ScreenRect& area) override {
    screen_asked = area;
    if (copy_fails) return fail("BadMatch (invalid parameter attributes)");
    return filled(area.width, area.height);
  }

 private:
  BgrxImage filled(std::int32_t width, std::int32_t height) {
    BgrxImage image{width, height, {}};
    for (std::int64_t i = 0; i < std::int64_t{width} * height; ++i)
      image.bytes.insert(image.bytes.end(), pixel, pixel + 4);
    return image;
  }
};

class Thumbnails : public ::testing::Test {
 protected:
  FakePixels fake;
  int opened = 0;
  OpenPixels open = [this]() -> Result<PixelSource*> {
    ++opened;
    return &fake;
  };
  OpenPixels no_display = [this]() -> Result<PixelSource*> {
    ++opened;
    return fail("cannot open display \":99\"");
  };
};

TEST_F(Thumbnails, HaveTheScaledSize) {
  struct Case {
    PixelSize source;
    std::int32_t max_w;
    PixelSize expected;
  };
  const Case cases[] = {
      {{1920, 1080}, 360, {360, 203}}, {{200, 100}, 360, {200, 100}},     {{1920, 1080}, 0, {32, 18}},
      {{1920, 1080}, -5, {32, 18}},    {{1920, 1080}, 5000, {1024, 576}}, {{5000, 2}, 32, {32, 1}},
  };
  for (const auto& c : cases) {
    fake.size = c.source;
    for (bool screen : {false, true}) {
      auto url = screen ? grab_screen_area(open, 0, 0, c.source.width, c.source.height, c.max_w)
                        : window_thumbnail(open, 42, c.max_w);
      ASSERT_TRUE(url) << url.error();
      RgbaImage image = test::decode_data_url(*url);
      EXPECT_EQ((PixelSize{image.width, image.height}), c.expected)
          << (screen ? "screen " : "window ") << c.source.width << " x " << c.source.height << " at " << c.max_w;
    }
  }
  // The window is painted at its own size.
  EXPECT_EQ(fake.window_asked, (PixelSize{5000, 2}));
}

TEST_F(Thumbnails, AreOpaqueRgbaWhateverTheUnusedByteHolds) {
  // Pure blue in the platform's order, with noise in the unused byte.
  fake.pixel[0] = 0xFF;
  fake.pixel[1] = 0x00;
  fake.pixel[2] = 0x00;
  fake.pixel[3] = 0x5A;
  fake.size = PixelSize{640, 480};
  for (bool screen : {false, true}) {
    auto url = screen ? grab_screen_area(open, 0, 0, 640, 480, 360) : window_thumbnail(open, 42, 360);
    ASSERT_TRUE(url) << url.error();
    RgbaImage image = test::decode_data_url(*url);
    ASSERT_EQ(image.pixels.size(), 360u * 270 * 4);
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
      ASSERT_EQ((std::vector<std::uint8_t>(image.pixels.begin() + i, image.pixels.begin() + i + 4)),
                (std::vector<std::uint8_t>{0, 0, 255, 255}))
          << "pixel " << i / 4;
    }
  }
}

TEST_F(Thumbnails, OfAWindowAnswerItsFailures) {
  struct Case {
    Result<PixelSize> size;
    bool copy_fails;
    std::string error;
  };
  const Case cases[] = {
      {fail("BadWindow (invalid Window parameter)"), false, "BadWindow (invalid Window parameter)"},
      {PixelSize{0, 0}, false, "window has no size"},
      {PixelSize{1, 500}, false, "window has no size"},
      {PixelSize{500, 1}, false, "window has no size"},
      {PixelSize{2, 2}, true, "PrintWindow failed"},
  };
  for (const auto& c : cases) {
    fake.size = c.size;
    fake.copy_fails = c.copy_fails;
    auto url = window_thumbnail(open, 42, 360);
    ASSERT_FALSE(url);
    EXPECT_EQ(url.error(), c.error);
  }
  auto url = window_thumbnail(no_display, 42, 360);
  ASSERT_FALSE(url);
  EXPECT_EQ(url.error(), "cannot open display \":99\"");
}

TEST_F(Thumbnails, OfTheScreenAnswerItsFailures) {
  struct Case {
    ScreenRect area;
    bool copy_fails;
    bool reaches_screen;
    std::string error;
  };
  const Case cases[] = {
      {{0, 0, 1920, 1}, false, false, "monitor has no size"},
      {{0, 0, 1, 1080}, false, false, "monitor has no size"},
      {{0, 0, -4, 1080}, false, false, "monitor has no size"},
      // Not enlarged, so the surface would be 1000 pixels wide and 2^28 high.
      {{0, 0, 1000, 1 << 28}, false, false, "CreateDIBSection: Cannot allocate memory (os error 12)"},
      {{-100, 50, 640, 480}, true, true, "StretchBlt failed"},
  };
  for (const auto& c : cases) {
    fake.copy_fails = c.copy_fails;
    opened = 0;
    auto url = grab_screen_area(open, c.area.x, c.area.y, c.area.width, c.area.height, 360);
    ASSERT_FALSE(url);
    EXPECT_EQ(url.error(), c.error);
    EXPECT_EQ(opened, c.reaches_screen ? 1 : 0) << c.error;
  }
  EXPECT_EQ(fake.screen_asked, (ScreenRect{-100, 50, 640, 480}));

  auto url = grab_screen_area(no_display, 0, 0, 640, 480, 360);
  ASSERT_FALSE(url);
  EXPECT_EQ(url.error(), "GetDC failed");
}

TEST(ThumbnailCommands, RejectArgumentsThatAreNotWholeNumbersInRange) {
  auto app = test::make_app();
  struct Case {
    std::string command;
    json args;
    std::string key;
  };
  const Case cases[] = {
      {"window_thumbnail", {{"hwnd", 1}, {"maxW", 1.5}}, "maxW"},
      {"window_thumbnail", {{"hwnd", 1}, {"maxW", 5000000000}}, "maxW"},
      {"window_thumbnail", {{"hwnd", "1"}, {"maxW", 360}}, "hwnd"},
      {"window_thumbnail", {{"maxW", 360}}, "hwnd"},
      {"screen_thumbnail", {{"x", 0}, {"y", 0}, {"width", 2.5}, {"height", 10}, {"maxW", 360}}, "width"},
      {"screen_thumbnail", {{"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}}, "maxW"},
  };
  for (const auto& c : cases) {
    auto answer = test::call(*app, c.command, c.args);
    ASSERT_FALSE(answer) << c.args.dump();
    EXPECT_NE(answer.error().find(c.key), std::string::npos) << answer.error();
  }
  // Checked before the screen is reached, so this holds without a desktop too.
  auto answer = test::call(*app, "screen_thumbnail", {{"x", 0}, {"y", 0}, {"width", 10}, {"height", 1}, {"maxW", 360}});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "monitor has no size");
}

}  // namespace
}  // namespace pelko
