#pragma once

#include <optional>
#include <string_view>

namespace pelko {

// The steps of a start-up, each on a line of standard error with its time since the process
// started and its wall-clock time ("[startup] +512.3 ms @1766023712345.6 what"), when
// PELKO_STARTUP_TRACE is set; nothing otherwise. The start-up bench reads them. Lines stop ten
// seconds in: what comes later is no longer the start. Any thread may call it.
bool startup_tracing();
void startup_step(std::string_view what);

// When a process started, in ms since boot, from its line in /proc/PID/stat (the kernel counts it
// in ticks, `ticks_per_second` of them a second); nothing from a line it cannot read.
std::optional<double> start_since_boot_ms(std::string_view stat, long ticks_per_second);

}  // namespace pelko
