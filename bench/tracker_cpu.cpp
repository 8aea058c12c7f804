// CPU the pointer and keystroke tracker costs per second of tracking, on the desktop's real input,
// with the pointer at rest and while it moves (and, with keystrokes, while keys are typed).
//   pelko_tracker_bench [seconds]
// Run it on an X display (bench/recorder-bench starts one). Target: under 1 % of one core.

#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include "load_average.h"
#include "recorder/mouse_tracker.h"

// Xlib's macros clash with the program's names: it comes last.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#undef Status

namespace {

using pelko::InputSource;

// Counts the passes of the tracker: one ask per pass.
class CountingInput final : public InputSource {
 public:
  explicit CountingInput(std::unique_ptr<InputSource> inner) : inner_(std::move(inner)) {}
  void ask(bool keys) override {
    ++passes;
    inner_->ask(keys);
  }
  std::optional<pelko::InputReading> take(bool wait) override { return inner_->take(wait); }

  std::atomic<long> passes = 0;

 private:
  std::unique_ptr<InputSource> inner_;
};

// Moves the pointer in circles at a mouse's 125 reports a second and, with `typing`, taps a letter
// ten times a second, through XTEST on a connection of its own, until `running` ends.
void move_pointer(const std::atomic<bool>& running, bool typing) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return;
  KeyCode letter = XKeysymToKeycode(display, XStringToKeysym("x"));
  for (unsigned step = 0; running; ++step) {
    double angle = step * 0.05;
    XTestFakeMotionEvent(display, 0, 960 + static_cast<int>(300 * std::cos(angle)),
                         540 + static_cast<int>(300 * std::sin(angle)), CurrentTime);
    if (typing && step % 12 == 0) XTestFakeKeyEvent(display, letter, True, CurrentTime);
    if (typing && step % 12 == 6) XTestFakeKeyEvent(display, letter, False, CurrentTime);
    XFlush(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(8));
  }
  XTestFakeKeyEvent(display, letter, False, CurrentTime);
  XCloseDisplay(display);
}

double thread_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void measure(bool keystrokes, bool moving, double seconds) {
  CountingInput input(pelko::open_input_source());
  if (!pelko::read_now(input, false).pointer) {
    std::printf("tracker: the pointer cannot be read (no X display?)\n");
    std::exit(1);
  }
  input.passes = 0;
  std::atomic<bool> stop = false;
  std::atomic<bool> running = moving;
  std::thread mover;
  if (moving) mover = std::thread(move_pointer, std::cref(running), keystrokes);
  auto started = std::chrono::steady_clock::now();
  // The tracker thread's own CPU time, from its start to its end.
  auto tracker = std::async(std::launch::async, [&] {
    double before = thread_cpu_seconds();
    auto track = pelko::track_mouse(input, started, stop, keystrokes);
    return std::pair(track.samples.size(), thread_cpu_seconds() - before);
  });
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  auto [samples, cpu] = tracker.get();
  running = false;
  if (mover.joinable()) mover.join();
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  double passes = static_cast<double>(input.passes);
  std::printf(
      "tracker, pointer %-6s keystrokes %-3s: %.1f s tracked, %.0f passes/s, CPU %.2f ms per second = %.3f %% of one "
      "core,"
      " %.1f us per pass (%zu samples), %s\n",
      moving ? "moving" : "still", keystrokes ? "on" : "off", wall, passes / wall, cpu * 1000 / wall, cpu * 100 / wall,
      cpu * 1e6 / passes, samples, bench::load_average().c_str());
}

// The floor under any 4 ms poll: what waking up from the sleep alone costs on this machine.
void measure_sleep_only() {
  double before = thread_cpu_seconds();
  auto started = std::chrono::steady_clock::now();
  constexpr int kPasses = 500;
  for (int i = 0; i < kPasses; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(4));
  double cpu = thread_cpu_seconds() - before;
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf(
      "4 ms sleeps alone                        : CPU %.2f ms per second = %.3f %% of one core, %.1f us per pass, %s\n",
      cpu * 1000 / wall, cpu * 100 / wall, cpu * 1e6 / kPasses, bench::load_average().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  measure_sleep_only();
  for (bool moving : {false, true}) {
    measure(false, moving, seconds);
    measure(true, moving, seconds);
  }
}
