#include "recorder/screen_capture.h"

#include <chrono>
#include <thread>

namespace pelko {

Result<RunningCapture> start_screen_capture(ScreenCapture& capture, const CaptureItem& item, bool first_attempt,
                                            const CaptureFlags& flags, const EncoderFactory& open_encoder,
                                            const ExclusionSet* excluded) {
  auto handler = std::make_shared<SharedCaptureHandler>();
  CaptureSettings settings;
  if (first_attempt) settings.border = false;
  settings.min_update_interval =
      std::chrono::nanoseconds(std::chrono::seconds(1)) / std::max<std::uint32_t>(flags.fps, 1);
  settings.excluded = excluded;

  CaptureCallbacks callbacks;
  callbacks.create_handler = [handler, flags, open_encoder]() -> Status {
    auto created = create_capture_handler(flags, open_encoder);
    if (!created) return fail(created.error());
    std::lock_guard lock(handler->lock);
    handler->handler.emplace(std::move(*created));
    return {};
  };
  callbacks.on_frame = [handler](const CapturedFrame& frame, std::atomic<bool>& halt) -> Status {
    std::lock_guard lock(handler->lock);
    if (!handler->handler) return {};
    return on_frame_arrived(*handler->handler, frame, halt);
  };

  auto started = capture.start(item, settings, std::move(callbacks));
  if (!started) return fail(started.error());
  return RunningCapture{std::move(started->thread), std::move(started->halt), std::move(handler)};
}

Status stop_screen_capture(RunningCapture& capture) {
  if (capture.halt) capture.halt->store(true);
  std::unique_ptr<CaptureThread> thread = std::move(capture.thread);
  if (!thread) return fail("Thread handle is taken out of the struct");
  // Repeated until the thread can take it: it may not have opened its queue yet.
  while (true) {
    PostResult posted = thread->post_quit();
    if (posted == PostResult::posted || thread->has_ended()) break;
    if (posted != PostResult::no_queue_yet) return fail("Failed to post thread message");
    std::this_thread::yield();
  }
  CaptureThreadExit exit = thread->join();
  if (exit.panicked) return fail("Failed to join thread");
  if (!exit.result) return fail("Windows capture error: " + exit.result.error());
  return {};
}

}  // namespace pelko
