// The recorder's resident memory over a long take of a 1920 × 1080 monitor at 30 fps whose every
// pixel changes (the capture benchmark's moving picture): after one minute and at the end, with
// the growth between them. Target: the end within 10 % of the first minute.
//   pelko_memory_bench [minutes]    (inside scripts/desktop-session; 10 by default)
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "load_average.h"
#include "recorder/recorder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Resident memory of this process in MiB.
double resident_mib() {
  std::FILE* file = std::fopen("/proc/self/statm", "r");
  long pages = 0;
  long resident = 0;
  if (file != nullptr) {
    if (std::fscanf(file, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(file);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr, "no X display: run inside scripts/desktop-session\n");
    return 1;
  }
  double minutes = argc > 1 ? std::atof(argv[1]) : 10.0;
  if (minutes < 1) minutes = 1;
  char folder_name[] = "/tmp/pelko-memory-bench.XXXXXX";
  if (mkdtemp(folder_name) == nullptr) return 1;
  fs::path folder = folder_name;
  // The capture benchmark's moving picture, from the binary beside this one.
  std::string animator_path = (fs::path(argv[0]).parent_path() / "pelko_capture_bench").string();
  char* animator_argv[] = {animator_path.data(), const_cast<char*>("animate"), nullptr};
  pid_t animator = -1;
  if (posix_spawn(&animator, animator_path.c_str(), nullptr, nullptr, animator_argv, environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", animator_path.c_str());
    return 1;
  }
  std::this_thread::sleep_for(2s);

  pelko::RecorderState state;
  state.platform.recordings_folder = [&]() -> pelko::Result<fs::path> { return folder; };
  pelko::RecordOptions options;
  options.mode = "monitor";
  options.monitor_index = 1;
  options.fps = 30;
  options.mic = std::getenv("PULSE_SERVER") != nullptr;
  options.system_audio = options.mic;
  options.keystrokes = true;
  pelko::ExclusionSet excluded;
  double before = resident_mib();
  auto started = Clock::now();
  auto id = pelko::start_recording(options, state, &excluded);
  if (!id) {
    std::fprintf(stderr, "start failed: %s\n", id.error().c_str());
    return 1;
  }
  std::printf(
      "1920x1080 at 30 fps, every pixel changing, sound %s, %.1f min; resident memory before the start %.1f MiB\n",
      options.mic ? "on" : "off", minutes, before);
  double first_minute = 0;
  for (int minute = 1; minute <= static_cast<int>(minutes); ++minute) {
    std::this_thread::sleep_until(started + std::chrono::minutes(minute));
    double now = resident_mib();
    if (minute == 1) first_minute = now;
    std::printf("  after %2d min: %7.1f MiB   %s\n", minute, now, bench::load_average().c_str());
    std::fflush(stdout);
  }
  double last = resident_mib();
  auto meta = pelko::stop_recording(state);
  if (!meta) std::fprintf(stderr, "stop failed: %s\n", meta.error().c_str());
  std::printf("  growth from the first minute to the end: %+.1f %% (target within 10 %%)\n",
              (last - first_minute) * 100 / first_minute);
  kill(animator, SIGTERM);
  waitpid(animator, nullptr, 0);
  fs::remove_all(folder);
  return 0;
}
