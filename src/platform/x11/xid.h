#pragma once

#include <cstdint>

namespace pelko {

// Resource ids keep their top three bits clear: a larger handle (a window of the headless shell,
// which has no native window) names no X window, and Xlib would send only its low 32 bits.
inline bool valid_xid(std::uint64_t handle) { return handle > 0 && handle <= 0x1FFFFFFF; }

}  // namespace pelko
