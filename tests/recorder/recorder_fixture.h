#pragma once

// A recorder state on fakes, with a recordings folder of the test's own.

#include <gtest/gtest.h>

#include <optional>

#include "recorder/recorder_fakes.h"
#include "support/scratch.h"

namespace pelko::test {

constexpr WindowHandle kWindow = 0x400001;

class RecorderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.emplace("pelko-recorder");
    root_ = scratch_->path();
    folder_ = root_ / "Videos" / "Pelko";
    windows_->add_window(kWindow, {});
    state_ = std::make_unique<RecorderState>(fake_platform(folder_, windows_, capture_, encoder_, threads_));
  }

  void TearDown() override {
    state_.reset();
    scratch_.reset();
  }

  static json monitor_options(json changes = json::object()) {
    json options = {{"mode", "monitor"}, {"monitorIndex", 1}, {"fps", 30}, {"mic", false}, {"systemAudio", false}};
    options.update(changes);
    return options;
  }

  Result<json> start(const json& options) {
    auto read = read_record_options(options);
    if (!read) return fail(read.error());
    return start_recording(*read, *state_, nullptr);
  }

  ActiveRecording& active() {
    auto guard = state_->active.lock();
    return **guard.value();
  }
  bool has_recording() { return *state_->active.lock().value() != nullptr; }
  // Takes the recording out; dropping it stops what it started.
  void drop() { *state_->active.lock().value() = nullptr; }
  // A holder that leaves by an exception poisons the state.
  void poison() {
    try {
      auto guard = state_->active.lock();
      throw std::runtime_error("panic");
    } catch (const std::runtime_error&) {
    }
  }

  std::optional<ScratchFolder> scratch_;
  std::filesystem::path root_;
  std::filesystem::path folder_;
  std::shared_ptr<FakeWindowSystem> windows_ = std::make_shared<FakeWindowSystem>(two_monitors());
  std::shared_ptr<FakeScreenCapture> capture_ = std::make_shared<FakeScreenCapture>();
  std::shared_ptr<EncoderLog> encoder_ = std::make_shared<EncoderLog>();
  std::shared_ptr<FakeThreads> threads_ = std::make_shared<FakeThreads>();
  std::unique_ptr<RecorderState> state_;
};

}  // namespace pelko::test
