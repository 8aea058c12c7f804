// The H.264 encoder converts frames after `send` returns: a lent picture is the one sent even when
// its sender paints the next one over it at once, and a held picture is let go once encoded.
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <vector>

#include "platform/video_encoder.h"
// decode_frames; Xlib's macros come after the program's headers.
#include "recorder/media_probe.h"
#include "support/scratch.h"

namespace pelko {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 240;

const std::array<test::Rgb, 6> kColours = {{{0xE0, 0x20, 0x20},
                                            {0x20, 0xE0, 0x20},
                                            {0x20, 0x20, 0xE0},
                                            {0xE0, 0xE0, 0x20},
                                            {0x20, 0xE0, 0xE0},
                                            {0xF0, 0xF0, 0xF0}}};

void paint(std::uint8_t* pixels, test::Rgb colour) {
  for (std::size_t i = 0; i < std::size_t{kWidth} * kHeight; ++i) {
    pixels[4 * i] = colour.b;
    pixels[4 * i + 1] = colour.g;
    pixels[4 * i + 2] = colour.r;
    pixels[4 * i + 3] = 0xFF;
  }
}

class EncoderFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test::run_program({"ffmpeg", "-version"}).exit_code != 0) GTEST_SKIP() << "ffmpeg is not installed";
  }

  Result<std::unique_ptr<VideoEncoder>> open() {
    return open_video_encoder({video(), kWidth, kHeight, 30, 16'000'000});
  }

  std::filesystem::path video() const { return scratch_ / "frames.mp4"; }

  // Each decoded frame's centre is the colour sent for it, in order.
  void expect_colours_in_order() {
    auto frames = test::decode_frames(video(), 0, 0, kWidth, kHeight);
    ASSERT_EQ(frames.size(), kColours.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
      test::Rgb centre = frames[i][kHeight / 2 * kWidth + kWidth / 2];
      EXPECT_TRUE(test::close_to(centre, kColours[i], 24))
          << "frame " << i << ": " << int(centre.r) << "," << int(centre.g) << "," << int(centre.b);
    }
  }

  test::ScratchFolder scratch_{"pelko-encoder"};
};

TEST_F(EncoderFrames, ALentPictureIsTheOneSentThoughItsSenderPaintsOverItAtOnce) {
  auto encoder = open();
  ASSERT_TRUE(encoder) << encoder.error();
  std::vector<std::uint8_t> pixels(std::size_t{kWidth} * kHeight * 4);
  for (std::size_t i = 0; i < kColours.size(); ++i) {
    paint(pixels.data(), kColours[i]);
    ASSERT_TRUE((*encoder)->send({pixels.data(), kWidth, kHeight, kWidth * 4}, i * 33'333'333ns));
  }
  // Painted over before the encoder could have converted the last one.
  paint(pixels.data(), {0, 0, 0});
  ASSERT_TRUE((*encoder)->finish());
  expect_colours_in_order();
}

TEST_F(EncoderFrames, HeldPicturesAreLetGoOnceEncoded) {
  auto encoder = open();
  ASSERT_TRUE(encoder) << encoder.error();
  PixelBuffers buffers;
  const std::uint8_t* first = nullptr;
  std::vector<const std::uint8_t*> used;
  for (std::size_t i = 0; i < kColours.size(); ++i) {
    PixelBuffers::Lent lent = buffers.take(std::size_t{kWidth} * kHeight * 4);
    if (first == nullptr) first = lent.data;
    if (std::ranges::find(used, lent.data) == used.end()) used.push_back(lent.data);
    paint(lent.data, kColours[i]);
    ASSERT_TRUE((*encoder)->send({lent.data, kWidth, kHeight, kWidth * 4, std::move(lent.hold)}, i * 33'333'333ns));
  }
  ASSERT_TRUE((*encoder)->finish());
  expect_colours_in_order();
  // No more buffers than the encoder's queue of pictures and the one it converts, and all free.
  EXPECT_LE(used.size(), 5u);
  EXPECT_EQ(buffers.take(std::size_t{kWidth} * kHeight * 4).data, first);
}

// The studio's click on the timeline seeks from the key frame before it: at 30 fps, a key frame at
// least every 15 frames keeps that under half a second of frames to decode.
TEST_F(EncoderFrames, KeyFramesComeEveryHalfSecondOfFrames) {
  auto encoder = open();
  ASSERT_TRUE(encoder) << encoder.error();
  std::vector<std::uint8_t> pixels(std::size_t{kWidth} * kHeight * 4);
  constexpr int kFrames = 61;
  for (int i = 0; i < kFrames; ++i) {
    paint(pixels.data(), kColours[static_cast<std::size_t>(i / 10) % kColours.size()]);
    ASSERT_TRUE((*encoder)->send({pixels.data(), kWidth, kHeight, kWidth * 4}, i * 33'333'333ns));
  }
  ASSERT_TRUE((*encoder)->finish());
  auto probed = test::run_program({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                   "frame=key_frame", "-of", "default=nw=1:nk=1", video().string()});
  ASSERT_EQ(probed.exit_code, 0) << probed.output;
  std::istringstream lines(probed.output);
  std::vector<int> keys;
  int frames = 0;
  for (std::string line; std::getline(lines, line); ++frames) {
    if (line == "1") keys.push_back(frames);
  }
  ASSERT_EQ(frames, kFrames) << probed.output;
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys.front(), 0);
  // Each stretch of frames, to the end, starts within 15 frames of a key frame.
  keys.push_back(kFrames);
  for (std::size_t i = 1; i < keys.size(); ++i) EXPECT_LE(keys[i] - keys[i - 1], 15) << "after frame " << keys[i - 1];
}

}  // namespace
}  // namespace pelko
