#pragma once

#include <memory>

#include "framework/guarded.h"

namespace pelko {

struct ActiveRecording;

// The running recording, if any.
struct RecorderState {
  Guarded<std::shared_ptr<ActiveRecording>> active;
};

}  // namespace pelko
