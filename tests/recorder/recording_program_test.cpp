// The program itself on the headless shell, as `pelko --headless` runs it, recording the desktop
// session's X server: its set-up puts the launcher, which has no native window there, into the
// excluded set before anything records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "lib/window_commands.h"
#include "support/commands.h"
#include "support/scratch.h"
// X11 test clients: Xlib's macros come after the program's headers.
#include "recorder/media_probe.h"

namespace pelko {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(RecordingThroughTheProgram, HasAFrameForEveryTurnWhileAWindowAnimates) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display (run inside scripts/desktop-session)";
  // The recordings folder follows the home.
  test::ScratchFolder scratch("pelko-program-home");
  test::TemporaryHome home(scratch.path());
  auto app = test::make_app();
  ASSERT_TRUE(setup(*app));
  ASSERT_FALSE(app->excluded_windows().snapshot().empty()) << "the launcher was not excluded";

  test::PaintedWindow animation({.x = 100, .y = 100, .width = 300, .height = 200, .animated = true});
  json options = {{"mode", "monitor"}, {"monitorIndex", 1}, {"fps", 30}, {"mic", false}, {"systemAudio", false}};
  auto id = test::call(*app, "start_recording", {{"options", options}}, "launcher");
  ASSERT_TRUE(id) << id.error();
  std::this_thread::sleep_for(1500ms);
  auto meta = test::call(*app, "stop_recording", json::object(), "launcher");
  ASSERT_TRUE(meta) << meta.error();

  json probe = test::probe_video(scratch / "Videos" / "Pelko" / (*meta)["videoFile"].get<std::string>());
  int frames = test::probed_frames(probe);
  double expected = test::expected_frames(*meta);
  EXPECT_GE(frames, 0.6 * expected) << probe.dump() << " " << meta->dump();
  EXPECT_LE(frames, 1.1 * expected + 2) << probe.dump() << " " << meta->dump();
}

}  // namespace
}  // namespace pelko
