#pragma once

#include <cstdint>

#include "framework/exclusion.h"
#include "framework/json.h"
#include "framework/result.h"
#include "recorder/record_options.h"
#include "recorder/recorder_state.h"

namespace pelko {

class CommandTable;

// The system time in whole milliseconds since 1970 (truncated); 0 before 1970.
std::uint64_t now_epoch_ms();

// `value` limited to [lower, upper]; lower ≤ upper.
std::int32_t clamp_i32(std::int32_t value, std::int32_t lower, std::int32_t upper);

// Starts the capture, the pointer tracker and the chosen audio threads and stores the running
// recording; answers its id. `excluded` lists the program's windows kept out of the picture.
Result<json> start_recording(const RecordOptions& options, RecorderState& state, const ExclusionSet* excluded);

// Ends the recording, writes its ".meta.json" and ".mouse.json" files and answers its metadata.
Result<json> stop_recording(RecorderState& state);
// Both answer the paused state after the call.
Result<json> pause_recording(RecorderState& state);
Result<json> resume_recording(RecorderState& state);
// False also for a poisoned state, and `is_paused` without a recording.
bool is_paused(RecorderState& state);
bool is_recording(RecorderState& state);
// Ends the recording and deletes its files, except the project and imported media; null.
Result<json> cancel_recording(RecorderState& state);

// `start_recording`, `stop_recording`, `pause_recording`, `resume_recording`, `is_paused`,
// `is_recording`, `cancel_recording`.
void add_recorder_commands(CommandTable& table);

}  // namespace pelko
