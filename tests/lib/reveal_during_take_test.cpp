// "Show in folder" during a take, in the real program (`pelko --headless`, recording the desktop
// session's screen) with no file manager on a bus and a stand-in xdg-open that takes its time:
// the other windows' commands are answered at once all the while, and the take's frames keep
// coming.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <vector>

#include "support/headless_program.h"
#include "support/run_program.h"
#include "support/ws_client.h"
// X11 test clients: Xlib's macros come after the program's headers.
#include "recorder/media_probe.h"

namespace pelko {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The presentation times of the video's frames, in seconds.
std::vector<double> frame_times(const fs::path& video) {
  auto output = test::run_program({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                   "frame=pts_time", "-of", "csv=p=0", video.string()});
  std::vector<double> times;
  std::istringstream lines(output.output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) times.push_back(std::stod(line));
  }
  return times;
}

struct RevealCase {
  const char* name;
  // What the stand-in xdg-open does with the folder in "$1".
  const char* opener;
  bool answers_ok;
  const char* error_part;
};

const RevealCase kCases[] = {
    // A handler it runs in the foreground: the verdict never comes within the wait.
    {"an opener that takes 5 s", "sleep 5\n", true, ""},
    // No file manager: xdg-open looks around a while, then says so.
    {"no file manager", "sleep 1\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n", false,
     "xdg-open: no method available"},
};

void PrintTo(const RevealCase& c, std::ostream* out) { *out << c.name; }

class RevealDuringTake : public ::testing::TestWithParam<RevealCase> {};

TEST_P(RevealDuringTake, KeepsEveryOtherWindowAnsweredAndTheTakeRunning) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display (run inside scripts/desktop-session)";
  const RevealCase& c = GetParam();
  test::ScratchFolder bin("pelko-reveal-bin");
  std::string script = "#!/bin/sh\n" + std::string(c.opener);
  { std::ofstream(bin / "xdg-open") << script; }
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  test::ScopedEnv path("PATH", bin.path().string() + ":" + std::getenv("PATH"));
  test::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);

  test::PaintedWindow animation({.x = 100, .y = 100, .width = 320, .height = 240, .animated = true});
  test::HeadlessProgram program;
  fs::create_directories(program.recordings());
  test::WsClient launcher(program.port(), "launcher", program.secret());
  test::WsClient main(program.port(), "main", program.secret());
  test::WsClient prompter(program.port(), "prompter", program.secret());
  const std::string project = "rec-1.project.json";
  ASSERT_EQ(prompter.call("write_recording_text", {{"name", project}, {"content", "{}"}})["ok"], true);

  json options = {{"mode", "monitor"}, {"monitorIndex", 1}, {"fps", 30}, {"mic", false}, {"systemAudio", false}};
  auto started = launcher.call("start_recording", {{"options", options}});
  ASSERT_EQ(started["ok"], true) << started.dump();

  // The launcher asks after the take and the teleprompter reads a file, over and over, while main
  // waits for its reveal.
  std::atomic<bool> revealing = true;
  std::vector<double> waits_ms;
  int failures = 0;
  std::thread others([&] {
    for (int turn = 0; revealing; ++turn) {
      auto asked = Clock::now();
      json answer =
          turn % 2 == 0 ? launcher.call("is_recording") : prompter.call("read_recording_text", {{"name", project}});
      waits_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - asked).count());
      if (answer["ok"] != true) ++failures;
      std::this_thread::sleep_for(20ms);
    }
  });
  auto asked = Clock::now();
  json revealed = main.call("reveal_in_explorer", {{"path", (program.recordings() / ".").string()}});
  auto reveal_took = Clock::now() - asked;
  revealing = false;
  others.join();
  auto stopped = launcher.call("stop_recording");
  ASSERT_EQ(stopped["ok"], true) << stopped.dump();

  // The reveal did wait (so it could have held everything up), and answered as the opener said.
  EXPECT_GE(reveal_took, 900ms) << c.name;
  EXPECT_EQ(revealed["ok"], c.answers_ok) << revealed.dump();
  if (!c.answers_ok)
    EXPECT_NE(revealed["error"].get<std::string>().find(c.error_part), std::string::npos) << revealed.dump();

  ASSERT_GE(waits_ms.size(), 20u) << "the other windows were hardly answered during the reveal";
  EXPECT_EQ(failures, 0);
  double longest = *std::max_element(waits_ms.begin(), waits_ms.end());
  EXPECT_LT(longest, 100.0) << "another window waited " << longest << " ms during the reveal";

  // Frames all through the take: no stretch of the reveal's length without one.
  auto video = program.recordings() / stopped["value"]["videoFile"].get<std::string>();
  auto times = frame_times(video);
  double expected = test::expected_frames(stopped["value"]);
  EXPECT_GE(static_cast<double>(times.size()), 0.6 * expected) << stopped.dump();
  double gap = 0;
  for (std::size_t i = 1; i < times.size(); ++i) gap = std::max(gap, times[i] - times[i - 1]);
  EXPECT_LT(gap, 0.5) << "the take had no frame for " << gap << " s";
}

INSTANTIATE_TEST_SUITE_P(Openers, RevealDuringTake, ::testing::ValuesIn(kCases), [](const auto& info) {
  return std::string(info.param.name[0] == 'a' ? "SlowOpener" : "NoFileManager");
});

}  // namespace
}  // namespace pelko
