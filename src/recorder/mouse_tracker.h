#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/input.h"
#include "recorder/mouse_track.h"

namespace pelko {

struct TrackedKey {
  std::uint8_t code;  // virtual-key code
  std::string_view name;
};

// The 80 keys the tracker watches, in scan order.
std::span<const TrackedKey> tracked_keys();

// Polls the pointer every 4 ms and, with keystrokes on, the keyboard every fourth pass, until
// the stop flag is set, then waits for the answers still out. A sample is kept only when the
// position or the buttons change; samples, clicks and keys are timed by the ask they answer.
MouseTrack track_mouse(InputSource& input, std::chrono::steady_clock::time_point start, const std::atomic<bool>& stop,
                       bool keystrokes);

// The tracker thread's body on the desktop's input. Meant for std::async: the future's get()
// is the join and hands back the track; an exception that escapes is the thread's failure.
MouseTrack mouse_tracker_thread_main(std::chrono::steady_clock::time_point start,
                                     std::shared_ptr<const std::atomic<bool>> stop, bool keystrokes);

}  // namespace pelko
