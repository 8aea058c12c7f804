// CPU the pointer and keystroke tracker costs per second of tracking, on the desktop's real input.
//   pelko_tracker_bench [seconds]
// Run it on an X display (bench/recorder-bench starts one). Target: under 1 % of one core.

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include "recorder/mouse_tracker.h"

namespace {

using pelko::InputSource;

// Counts the passes of the tracker: one pointer read per pass.
class CountingInput final : public InputSource {
 public:
  explicit CountingInput(std::unique_ptr<InputSource> inner) : inner_(std::move(inner)) {}
  std::optional<pelko::PointerState> pointer() override {
    ++passes;
    return inner_->pointer();
  }
  pelko::KeyStates key_states() override { return inner_->key_states(); }

  std::atomic<long> passes = 0;

 private:
  std::unique_ptr<InputSource> inner_;
};

double thread_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void measure(bool keystrokes, double seconds) {
  CountingInput input(pelko::open_input_source());
  if (!input.pointer()) {
    std::printf("tracker: the pointer cannot be read (no X display?)\n");
    std::exit(1);
  }
  input.passes = 0;
  std::atomic<bool> stop = false;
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
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  double passes = static_cast<double>(input.passes);
  std::printf(
      "tracker, keystrokes %-3s: %.1f s tracked, %.0f passes/s, CPU %.2f ms per second = %.3f %% of one core,"
      " %.1f us per pass (%zu samples)\n",
      keystrokes ? "on" : "off", wall, passes / wall, cpu * 1000 / wall, cpu * 100 / wall, cpu * 1e6 / passes, samples);
}

// The floor under any 4 ms poll: what waking up from the sleep alone costs on this machine.
void measure_sleep_only() {
  double before = thread_cpu_seconds();
  auto started = std::chrono::steady_clock::now();
  constexpr int kPasses = 500;
  for (int i = 0; i < kPasses; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(4));
  double cpu = thread_cpu_seconds() - before;
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("4 ms sleeps alone      : CPU %.2f ms per second = %.3f %% of one core, %.1f us per pass\n",
              cpu * 1000 / wall, cpu * 100 / wall, cpu * 1e6 / kPasses);
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  measure_sleep_only();
  measure(false, seconds);
  measure(true, seconds);
}
