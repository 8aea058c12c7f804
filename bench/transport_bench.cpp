// Round-trip latency of a trivial command and throughput of 4 MiB raw bodies over one window's
// socket, with the loop on its own thread as in the program.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "support/running_app.h"
#include "support/ws_client.h"

using namespace pelko;
using Clock = std::chrono::steady_clock;

int main() {
  CommandTable commands;
  commands.add("is_recording", [](App&, const Invocation&) -> Result<json> { return false; });
  commands.add("export_chunk", [](App&, const Invocation& call) -> Result<json> {
    if (!call.has_raw_body()) return fail("expected raw body");
    return nullptr;
  });
  test::RunningApp app(std::move(commands));
  test::WsClient page(app.port(), "main", app.secret());

  for (int i = 0; i < 500; ++i) page.call("is_recording");  // warm-up
  constexpr int kCalls = 10000;
  std::vector<double> micros;
  micros.reserve(kCalls);
  for (int i = 0; i < kCalls; ++i) {
    auto start = Clock::now();
    page.call("is_recording");
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  std::sort(micros.begin(), micros.end());
  std::printf("trivial command round trip over %d calls: p50 %.1f us, p99 %.1f us (targets: p50 < 500 us)\n", kCalls,
              micros[kCalls / 2], micros[kCalls * 99 / 100]);

  std::string chunk(4u << 20, 'x');
  constexpr int kChunks = 200;
  auto start = Clock::now();
  for (int i = 0; i < kChunks; ++i) {
    page.send_raw({{"id", i}, {"cmd", "export_chunk"}}, chunk);
    page.receive();
  }
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("4 MiB raw bodies: %d in %.2f s = %.0f MB/s (target: >= 500 MB/s)\n", kChunks, seconds,
              kChunks * 4.194304 / seconds);
}
