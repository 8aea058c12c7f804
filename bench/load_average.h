// The machine's load while a figure was measured: other work on a shared machine moves the
// figures, so every line a benchmark prints carries it.
#pragma once

#include <cstdio>
#include <string>

namespace bench {

// The one-minute load average as /proc/loadavg gives it, "load 3.12"; "load ?" without it.
inline std::string load_average() {
  std::FILE* file = std::fopen("/proc/loadavg", "r");
  double one_minute = -1;
  if (file != nullptr) {
    if (std::fscanf(file, "%lf", &one_minute) != 1) one_minute = -1;
    std::fclose(file);
  }
  if (one_minute < 0) return "load ?";
  char text[32];
  std::snprintf(text, sizeof text, "load %.2f", one_minute);
  return text;
}

}  // namespace bench
