// The frame handler between the capture and the encoder, on a fake encoder.
#include <gtest/gtest.h>

#include "recorder/recorder_fakes.h"

namespace pelko {
namespace {

using test::EncoderLog;
using test::Picture;
using namespace std::chrono_literals;

constexpr std::array<std::uint8_t, 4> kWhite = {0xFF, 0xFF, 0xFF, 0xFF};
constexpr std::array<std::uint8_t, 4> kBlack = {0, 0, 0, 0xFF};

class FrameHandler : public ::testing::Test {
 protected:
  void SetUp() override { handler_ = make_handler(4, 2); }

  CaptureHandler make_handler(std::uint32_t width, std::uint32_t height) {
    auto flags = make_capture_flags(width, height, 30, "/tmp/unused.mp4", std::chrono::steady_clock::now(), shared_);
    auto handler = create_capture_handler(flags, [this](const VideoEncoderSettings& settings) {
      log_->settings = settings;
      return Result<std::unique_ptr<VideoEncoder>>(std::make_unique<test::FakeEncoder>(log_));
    });
    return std::move(handler.value());
  }

  Status frame(const Picture& picture, std::chrono::nanoseconds timestamp) {
    return on_frame_arrived(handler_, {picture.frame(), timestamp}, halt_);
  }

  std::optional<double> first_frame_offset() {
    std::lock_guard lock(shared_->first_frame_lock);
    return shared_->first_frame_offset_ms;
  }

  std::shared_ptr<CaptureShared> shared_ = std::make_shared<CaptureShared>();
  std::shared_ptr<EncoderLog> log_ = std::make_shared<EncoderLog>();
  std::atomic<bool> halt_{false};
  CaptureHandler handler_;
  Picture white_{4, 2, kWhite};
};

TEST_F(FrameHandler, SendsFramesAtTimesFromTheFirstOneSent) {
  ASSERT_TRUE(frame(white_, 5s));
  shared_->paused = true;
  ASSERT_TRUE(frame(white_, 5'050ms));
  shared_->paused = false;
  ASSERT_TRUE(frame(white_, 5'100ms));
  ASSERT_EQ(log_->frames.size(), 2u);
  EXPECT_EQ(log_->frames[0].time, 0ns);
  EXPECT_EQ(log_->frames[1].time, 100ms);
  EXPECT_EQ(log_->frames[0].pixels, white_.pixels);
  EXPECT_FALSE(halt_);
}

TEST_F(FrameHandler, StampsTheFirstFrameOnceAndNotWhilePaused) {
  shared_->paused = true;
  ASSERT_TRUE(frame(white_, 1s));
  EXPECT_EQ(first_frame_offset(), std::nullopt);
  EXPECT_TRUE(log_->frames.empty());
  std::this_thread::sleep_for(20ms);
  shared_->paused = false;
  ASSERT_TRUE(frame(white_, 2s));
  auto offset = first_frame_offset();
  ASSERT_TRUE(offset);
  EXPECT_GE(*offset, 20.0);
  ASSERT_TRUE(frame(white_, 3s));
  EXPECT_EQ(first_frame_offset(), offset);
  // The first frame sent is the origin, not the dropped one.
  EXPECT_EQ(log_->frames[0].time, 0ns);
  EXPECT_EQ(log_->frames[1].time, 1s);
}

TEST_F(FrameHandler, FinishesOnTheFrameAfterAStopEvenWhilePaused) {
  shared_->paused = true;
  shared_->stop_requested = true;
  ASSERT_TRUE(frame(white_, 1s));
  EXPECT_EQ(log_->finishes, 1);
  EXPECT_TRUE(halt_);
  EXPECT_FALSE(handler_.encoder);
  EXPECT_TRUE(log_->frames.empty());
  // Later frames find nothing to finish.
  ASSERT_TRUE(frame(white_, 2s));
  EXPECT_EQ(log_->finishes, 1);
}

TEST_F(FrameHandler, PassesEncoderFailuresOn) {
  log_->send_error = "encoder thread failed";
  EXPECT_EQ(frame(white_, 1s), Status(fail("encoder thread failed")));
  log_->finish_error = "cannot write the index";
  shared_->stop_requested = true;
  EXPECT_EQ(frame(white_, 2s), Status(fail("cannot write the index")));
  EXPECT_FALSE(halt_);
}

TEST_F(FrameHandler, CutsOrPadsFramesOfAnotherSizeWithBlack) {
  // Each pixel's blue byte is its column, its green byte its row.
  auto numbered = [](std::uint32_t width, std::uint32_t height) {
    Picture picture(width, height, kWhite);
    for (std::uint32_t y = 0; y < height; ++y) {
      for (std::uint32_t x = 0; x < width; ++x) {
        auto* pixel = &picture.pixels[(std::size_t{y} * width + x) * 4];
        pixel[0] = static_cast<std::uint8_t>(x);
        pixel[1] = static_cast<std::uint8_t>(y);
      }
    }
    return picture;
  };
  auto expected = [](std::uint32_t source_width, std::uint32_t source_height) {
    std::vector<std::uint8_t> pixels;
    for (std::uint32_t y = 0; y < 2; ++y) {
      for (std::uint32_t x = 0; x < 4; ++x) {
        bool inside = x < source_width && y < source_height;
        std::array<std::uint8_t, 4> pixel =
            inside ? std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 0xFF, 0xFF}
                   : kBlack;
        pixels.insert(pixels.end(), pixel.begin(), pixel.end());
      }
    }
    return pixels;
  };
  struct Case {
    std::uint32_t width, height;
  };
  const Case cases[] = {{6, 5}, {3, 1}, {6, 1}, {2, 4}, {4, 2}, {3, 2}};
  std::chrono::nanoseconds time = 0ns;
  for (auto [width, height] : cases) {
    ASSERT_TRUE(frame(numbered(width, height), time += 10ms));
    ASSERT_EQ(log_->frames.back().width, 4u);
    ASSERT_EQ(log_->frames.back().height, 2u);
    EXPECT_EQ(log_->frames.back().pixels, expected(width, height)) << width << " x " << height;
  }
  // A smaller frame after a larger one is not left with the larger one's pixels.
  ASSERT_TRUE(frame(numbered(1, 1), time += 10ms));
  EXPECT_EQ(log_->frames.back().pixels, expected(1, 1));
}

TEST_F(FrameHandler, FinishesTheFileExactlyOnceWhenHandlerAndStopperRace) {
  for (int round = 0; round < 200; ++round) {
    auto log = std::make_shared<EncoderLog>();
    auto shared = std::make_shared<CaptureShared>();
    SharedCaptureHandler cell;
    auto flags = make_capture_flags(4, 2, 30, "/tmp/unused.mp4", std::chrono::steady_clock::now(), shared);
    cell.handler.emplace(create_capture_handler(flags, [&](const VideoEncoderSettings&) {
                           return Result<std::unique_ptr<VideoEncoder>>(std::make_unique<test::FakeEncoder>(log));
                         }).value());
    shared->stop_requested = true;
    std::atomic<bool> go{false};
    std::thread capture([&] {
      std::atomic<bool> halt{false};
      while (!go) {
      }
      std::lock_guard lock(cell.lock);
      (void)on_frame_arrived(*cell.handler, CapturedFrame{white_.frame(), 1s}, halt);
    });
    go = true;
    EXPECT_TRUE(finish_remaining_encoder(cell));
    capture.join();
    EXPECT_EQ(log->finishes, 1) << round;
  }
}

TEST(EncoderBitrate, FollowsTheFrameSizeAndRateWithinLimits) {
  struct Case {
    std::uint32_t width, height, fps;
    std::uint64_t bitrate;
  };
  const Case cases[] = {
      {1920, 1080, 30, 16'000'000},                                                               // 12,441,600 raised
      {1920, 1080, 60, 24'883'200}, {3840, 2160, 60, 99'532'800}, {7680, 4320, 60, 240'000'000},  // 398,131,200 lowered
      {2560, 1440, 0, 16'000'000},  // a rate of 0 counts as 1
      {3840, 2160, 24, 39'813'120},
  };
  for (const auto& c : cases)
    EXPECT_EQ(encoder_bitrate(c.width, c.height, c.fps), c.bitrate) << c.width << "x" << c.height;
}

TEST(EncoderBitrate, IsWhatTheHandlerOpensTheEncoderWith) {
  VideoEncoderSettings opened;
  auto flags = make_capture_flags(1920, 1080, 60, "/tmp/x.mp4", std::chrono::steady_clock::now(),
                                  std::make_shared<CaptureShared>());
  auto handler = create_capture_handler(flags, [&](const VideoEncoderSettings& settings) {
    opened = settings;
    return Result<std::unique_ptr<VideoEncoder>>(fail("no encoder"));
  });
  EXPECT_EQ(handler.error(), "no encoder");
  EXPECT_EQ(opened.bitrate, 24'883'200u);
  EXPECT_EQ(opened.output, "/tmp/x.mp4");
  EXPECT_EQ(opened.fps, 60u);
}

}  // namespace
}  // namespace pelko
