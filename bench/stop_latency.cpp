// How long `stop_recording` holds the event loop for a recording with the microphone and the
// system sound: while frames keep coming (the next frame finishes the file) and on a screen that
// does not change (the stop asks the capture for a frame, which finishes the file). Target: 150 ms.
//   pelko_stop_bench [runs]     (inside scripts/desktop-session)
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "load_average.h"
#include "platform/video_encoder.h"
#include "recorder/recorder.h"

// Xlib's macros clash with the program's names: it comes last.
#include <X11/Xlib.h>
#undef Status

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A window repainted in a new colour every 8 ms while `running` holds.
void animate(const std::atomic<bool>& running) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return;
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  Window window = XCreateWindow(display, DefaultRootWindow(display), 200, 200, 640, 360, 0, CopyFromParent, InputOutput,
                                CopyFromParent, CWOverrideRedirect, &attributes);
  XMapRaised(display, window);
  GC gc = XCreateGC(display, window, 0, nullptr);
  for (unsigned step = 0; running; ++step) {
    XSetForeground(display, gc, (step * 0x070503) & 0xFFFFFF);
    XFillRectangle(display, window, gc, 0, 0, 640, 360);
    XSync(display, False);
    std::this_thread::sleep_for(8ms);
  }
  XDestroyWindow(display, window);
  XCloseDisplay(display);
}

// Milliseconds each stop took. `packet_index` false: the encoder keeps no packet index beside the
// file (what a crash needs), to see what keeping it costs.
std::vector<double> stop_times(const fs::path& folder, int runs, bool frames_coming, bool packet_index) {
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    std::atomic<bool> running{frames_coming};
    std::thread animation;
    if (frames_coming) animation = std::thread(animate, std::cref(running));
    pelko::RecorderState state;
    state.platform.recordings_folder = [&]() -> pelko::Result<fs::path> { return folder; };
    if (!packet_index) {
      state.platform.open_encoder = [](pelko::VideoEncoderSettings settings) {
        settings.index.clear();
        return pelko::open_video_encoder(settings);
      };
    }
    pelko::RecordOptions options;
    options.mode = "monitor";
    options.monitor_index = 1;
    options.fps = 30;
    options.mic = true;
    options.system_audio = true;
    pelko::ExclusionSet excluded;
    if (auto id = pelko::start_recording(options, state, &excluded); !id) {
      std::fprintf(stderr, "start failed: %s\n", id.error().c_str());
      return {};
    }
    // A still screen has sent its first frame and nothing since.
    std::this_thread::sleep_for(2s);
    auto began = Clock::now();
    auto meta = pelko::stop_recording(state);
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - began).count());
    if (!meta) std::fprintf(stderr, "stop failed: %s\n", meta.error().c_str());
    else if (meta->at("mic").is_null() || meta->at("systemAudio").is_null())
      std::fprintf(stderr, "a sound source failed\n");
    running = false;
    if (animation.joinable()) animation.join();
  }
  std::sort(times.begin(), times.end());
  return times;
}

void print(const char* name, const std::vector<double>& times) {
  if (times.empty()) return;
  std::printf("%-36s runs %2zu   min %6.0f ms   median %6.0f ms   max %6.0f ms   %s\n", name, times.size(),
              times.front(), times[times.size() / 2], times.back(), bench::load_average().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("DISPLAY") == nullptr || std::getenv("PULSE_SERVER") == nullptr) {
    std::fprintf(stderr, "no X display or sound server: run inside scripts/desktop-session\n");
    return 1;
  }
  int runs = argc > 1 ? std::atoi(argv[1]) : 8;
  char folder_name[] = "/tmp/pelko-stop-bench.XXXXXX";
  if (mkdtemp(folder_name) == nullptr) return 1;
  fs::path folder = folder_name;
  std::printf("stop_recording of a 1920x1080 recording at 30 fps with microphone and system sound\n");
  print("frames keep coming (typical)", stop_times(folder, runs, true, true));
  print("  the same without the packet index", stop_times(folder, runs, true, false));
  print("unchanging screen (worst case)", stop_times(folder, runs, false, true));
  print("  the same without the packet index", stop_times(folder, runs, false, false));
  fs::remove_all(folder);
  return 0;
}
