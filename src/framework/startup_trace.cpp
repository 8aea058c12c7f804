#include "framework/startup_trace.h"

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace pelko {

namespace {

constexpr double kTracedMs = 10'000;

double epoch_ms() {
  using namespace std::chrono;
  return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

// The process's start on the wall clock: the time before main ran (loading the libraries, their
// constructors) counts too.
double process_start_epoch_ms() {
  std::ifstream stat_file("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(stat_file)), std::istreambuf_iterator<char>());
  timespec since_boot{};
  auto started = start_since_boot_ms(stat, sysconf(_SC_CLK_TCK));
  if (!started || clock_gettime(CLOCK_BOOTTIME, &since_boot) != 0) return epoch_ms();
  double now_since_boot_ms = 1000.0 * static_cast<double>(since_boot.tv_sec) + since_boot.tv_nsec / 1e6;
  return epoch_ms() - (now_since_boot_ms - *started);
}

struct Trace {
  bool on = std::getenv("PELKO_STARTUP_TRACE") != nullptr;
  double started = on ? process_start_epoch_ms() : 0;
};

const Trace& trace() {
  static const Trace instance;
  return instance;
}

}  // namespace

std::optional<double> start_since_boot_ms(std::string_view stat, long ticks_per_second) {
  // The command name may hold spaces and parentheses: the fields are counted from its last closing
  // parenthesis, and the start time is the 20th after it.
  auto close = stat.rfind(')');
  if (close == std::string_view::npos || ticks_per_second <= 0) return std::nullopt;
  std::istringstream fields{std::string(stat.substr(close + 1))};
  std::string field;
  for (int i = 0; i < 19 && fields >> field; ++i) {
  }
  unsigned long long start_ticks = 0;
  if (!(fields >> start_ticks)) return std::nullopt;
  return 1000.0 * static_cast<double>(start_ticks) / static_cast<double>(ticks_per_second);
}

bool startup_tracing() { return trace().on; }

void startup_step(std::string_view what) {
  const Trace& t = trace();
  if (!t.on) return;
  double now = epoch_ms();
  if (now - t.started > kTracedMs) return;
  // One write a line, so that lines from two threads do not mix.
  std::fprintf(stderr, "[startup] +%.1f ms @%.1f %.*s\n", now - t.started, now, static_cast<int>(what.size()),
               what.data());
}

}  // namespace pelko
