#pragma once

#include <atomic>
#include <memory>

#include "framework/exclusion.h"
#include "platform/capture.h"
#include "recorder/capture_handler.h"

namespace pelko {

// A started capture: its thread (taken out when stopped), the halt flag it shares with that
// thread and the frame handler behind the handler lock.
struct RunningCapture {
  std::unique_ptr<CaptureThread> thread;
  std::shared_ptr<std::atomic<bool>> halt;
  std::shared_ptr<SharedCaptureHandler> handler;
};

// Starts the capture of `item` into the flags' video file. The first attempt turns the capture
// border off; a retry leaves the system's default. Frames come no faster than the frame rate.
Result<RunningCapture> start_screen_capture(ScreenCapture& capture, const CaptureItem& item, bool first_attempt,
                                            const CaptureFlags& flags, const EncoderFactory& open_encoder,
                                            const ExclusionSet* excluded);

// Halts the capture, tells its thread to quit and joins it; the thread's failure is the result.
Status stop_screen_capture(RunningCapture& capture);

}  // namespace pelko
