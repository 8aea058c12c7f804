// Takes that never reach the stop button: the real program, `pelko --headless`, recording the
// desktop session's screen and sound, ended by quit_app, by a signal, by its X server's end or
// killed outright, and the next start that repairs what a kill left.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/ffmpeg/video_index.h"
#include "support/headless_program.h"
#include "support/ws_client.h"
// X11 test clients: Xlib's macros come after the program's headers.
#include "recorder/media_probe.h"

namespace pelko {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const json kBothSounds = {{"mode", "monitor"}, {"monitorIndex", 1}, {"fps", 30}, {"mic", true}, {"systemAudio", true}};

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::uint32_t u32_at(const std::string& bytes, std::size_t at) {
  auto byte = [&](std::size_t i) { return std::uint32_t{static_cast<unsigned char>(bytes.at(at + i))}; };
  return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}

// sox's reading of a WAV file: seconds of sound, from its header.
double sox_seconds(const fs::path& wav) {
  // -V1: only errors; sox warns about every extensible header it reads.
  auto output = test::run_program({"soxi", "-V1", "-D", wav.string()});
  return output.exit_code == 0 ? std::stod(output.output) : -1;
}

// True when ffmpeg decodes every frame of the video without a word of complaint. Frames keep
// their capture times (two may come closer than a frame time), so none is dropped or doubled.
bool decodes_cleanly(const fs::path& video, std::string& complaint) {
  auto output = test::run_program({"ffmpeg", "-v", "error", "-i", video.string(), "-fps_mode", "passthrough",
                                   "-enc_time_base", "-1", "-f", "null", "-"});
  complaint = output.output;
  return output.exit_code == 0 && output.output.empty();
}

// Ends by itself within the limit; false when it is still running then.
bool ends_within(test::HeadlessProgram& program, std::chrono::milliseconds limit) {
  return test::wait_until([&] { return !program.running(); }, limit);
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool is_side_file(const std::string& name) { return name.ends_with(".index") || name.ends_with(".take"); }

class TakeSafety : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display (run inside scripts/desktop-session)";
    if (std::getenv("PULSE_SERVER") == nullptr) GTEST_SKIP() << "no sound server (run inside scripts/desktop-session)";
    // Frames keep coming only while the screen changes.
    animation_.emplace(test::PaintedWindow::Spec{.x = 600, .y = 400, .width = 320, .height = 240, .animated = true});
    keep_sound_devices_running();
  }

  void TearDown() override {
    for (pid_t pid : listeners_) test::stop(pid);
  }

  // The sound devices kept running, as a desktop's are: a null sink woken from suspension can
  // take more than a second to deliver its first sample, which no take could have recorded.
  void keep_sound_devices_running() {
    for (const char* device : {"@DEFAULT_MONITOR@", "@DEFAULT_SOURCE@"}) {
      listeners_.push_back(test::spawn({"parec", "-d", device, "--latency-msec=20"}));
    }
    bool running = test::wait_until([] {
      auto sources = test::run_program({"pactl", "list", "short", "sources"});
      return sources.output.find("SUSPENDED") == std::string::npos;
    });
    ASSERT_TRUE(running) << "the sound server's sources did not wake";
    std::this_thread::sleep_for(1500ms);
  }

  std::unique_ptr<test::HeadlessProgram> start_program(const fs::path& err = {}) {
    return std::make_unique<test::HeadlessProgram>(test::ProgramStart{"", scratch_, err});
  }

  std::shared_ptr<test::ScratchFolder> scratch_ = std::make_shared<test::ScratchFolder>("pelko-take-safety");
  fs::path recordings_ = scratch_->path() / "home" / "Videos" / "Pelko";
  std::optional<test::PaintedWindow> animation_;
  std::vector<pid_t> listeners_;
};

// The files of a take ended through the normal stop, 3 s in, with both sounds.
void expect_whole_take(const fs::path& folder, const std::string& id, const std::string& how) {
  SCOPED_TRACE(how);
  auto names = names_in(folder);
  for (const auto& name : names) EXPECT_FALSE(is_side_file(name)) << name << " was left behind";

  std::string meta_text = read_text(folder / (id + ".meta.json"));
  ASSERT_FALSE(meta_text.empty()) << "no metadata";
  auto meta = ordered_json::parse(meta_text);
  // The members and their order of every stopped take, with nothing added.
  auto golden = ordered_json::parse(read_text(fs::path(PELKO_GOLDEN_DIR) / "monitor.meta.json"));
  std::vector<std::string> keys, golden_keys;
  for (auto it = meta.begin(); it != meta.end(); ++it) keys.push_back(it.key());
  for (auto it = golden.begin(); it != golden.end(); ++it) golden_keys.push_back(it.key());
  EXPECT_EQ(keys, golden_keys);
  EXPECT_FALSE(meta.contains("recovered"));
  EXPECT_FALSE(meta_text.ends_with("\n"));

  double duration_s = meta["durationMs"].get<double>() / 1000;
  EXPECT_NEAR(duration_s, 3.25, 0.5);
  fs::path video = folder / (id + ".mp4");
  json probe = test::probe_video(video);
  ASSERT_FALSE(probe.contains("error")) << probe.dump();
  int frames = test::probed_frames(probe);
  double expected = test::expected_frames(json::parse(meta_text));
  EXPECT_GE(frames, 0.6 * expected) << probe.dump();
  EXPECT_LE(frames, 1.1 * expected + 2) << probe.dump();
  // Fast start: the index comes before the media data.
  std::string bytes = read_text(video);
  EXPECT_LT(bytes.find("moov"), bytes.find("mdat"));

  for (const char* source : {"mic", "systemAudio"}) {
    ASSERT_TRUE(meta[source].is_object()) << source << ": " << meta_text;
    fs::path wav = folder / meta[source]["file"].get<std::string>();
    std::string wav_bytes = read_text(wav);
    ASSERT_GT(wav_bytes.size(), 68u) << source;
    EXPECT_EQ(u32_at(wav_bytes, 4), wav_bytes.size() - 8) << source;
    EXPECT_EQ(u32_at(wav_bytes, 64), wav_bytes.size() - 68) << source;
    double expected_s = duration_s - meta[source]["offsetMs"].get<double>() / 1000;
    EXPECT_NEAR(sox_seconds(wav), expected_s, 0.5) << source;
  }
  auto track = json::parse(read_text(folder / (id + ".mouse.json")));
  EXPECT_GE(track["samples"].size(), 1u);
}

TEST_F(TakeSafety, QuitAndEndSignalsStopTheTakeFirst) {
  struct Case {
    const char* how;
    int signal;  // 0: quit_app
  } cases[] = {{"SIGTERM", SIGTERM}, {"quit_app", 0}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}};
  for (const auto& c : cases) {
    auto program = start_program();
    std::string id;
    {
      test::WsClient page(program->port(), "launcher", program->secret());
      auto started = page.call("start_recording", {{"options", kBothSounds}});
      ASSERT_EQ(started["ok"], true) << c.how << ": " << started.dump();
      id = started["value"].get<std::string>();
      std::this_thread::sleep_for(3s);
      auto ended_at = std::chrono::steady_clock::now();
      if (c.signal != 0) {
        ::kill(program->pid(), c.signal);
      } else {
        EXPECT_EQ(page.call("quit_app")["ok"], true) << c.how;
      }
      // As quick as the stop button: at most its 800 ms wait, the encoder's finish and the joins.
      ASSERT_TRUE(ends_within(*program, 5s)) << c.how;
      EXPECT_LT(std::chrono::steady_clock::now() - ended_at, 3s) << c.how;
    }
    EXPECT_EQ(program->ending(), "exit 0") << c.how;
    expect_whole_take(recordings_, id, c.how);
  }
}

// Ten kills at moments drawn from a fixed seed (printed), each followed by a restart that repairs
// the take the kill cut short; one start more repairs the last.
TEST_F(TakeSafety, KillNineAtTenMomentsLosesAtMostTheLastSeconds) {
  std::mt19937 draw(20261216);
  std::uniform_int_distribution<int> moment_ms(1000, 10000);
  // The take's clock starts somewhere between the start being asked and its answer, which a
  // loaded machine can delay by a second or more: the kill is placed within both bounds.
  struct Kill {
    std::string id;
    double after_answer_s;
    double after_ask_s;
  };
  std::vector<Kill> kills;
  for (int i = 0; i < 10; ++i) {
    auto program = start_program();
    test::WsClient page(program->port(), "launcher", program->secret());
    auto asked_at = std::chrono::steady_clock::now();
    auto started = page.call("start_recording", {{"options", kBothSounds}});
    ASSERT_EQ(started["ok"], true) << started.dump();
    auto started_at = std::chrono::steady_clock::now();
    auto moment = std::chrono::milliseconds(moment_ms(draw));
    std::cout << "kill -9 of take " << i << " at " << moment.count() << " ms" << std::endl;
    std::this_thread::sleep_until(started_at + moment);
    ::kill(program->pid(), SIGKILL);
    auto killed_at = std::chrono::steady_clock::now();
    ASSERT_TRUE(ends_within(*program, 5s));
    kills.push_back({started["value"].get<std::string>(), std::chrono::duration<double>(killed_at - started_at).count(),
                     std::chrono::duration<double>(killed_at - asked_at).count()});
  }

  auto program = start_program();
  test::WsClient page(program->port(), "main", program->secret());
  auto listed = page.call("list_recordings");
  ASSERT_EQ(listed["ok"], true) << listed.dump();
  for (const auto& name : names_in(recordings_)) EXPECT_FALSE(is_side_file(name)) << name << " was left behind";

  for (const auto& [id, killed_s, killed_after_ask_s] : kills) {
    SCOPED_TRACE(id + " killed " + std::to_string(killed_s) + " s after the start answered, " +
                 std::to_string(killed_after_ask_s) + " s after it was asked");
    json entry;
    for (const auto& e : listed["value"]) {
      if (e["id"] == id) entry = e;
    }
    ASSERT_TRUE(entry.is_object()) << "not listed: " << listed.dump();
    EXPECT_EQ(entry["recovered"], true);

    fs::path video = recordings_ / entry["videoFile"].get<std::string>();
    std::string complaint;
    EXPECT_TRUE(decodes_cleanly(video, complaint)) << complaint;
    json probe = test::probe_video(video);
    ASSERT_GT(test::probed_frames(probe), 0) << probe.dump();
    // The recording's clock starts after start_recording is asked and before it answers (it waits
    // 250 ms for the capture): the picture ends not long before the kill counted from the answer,
    // and not after the kill counted from the ask, but for the last frames' flush.
    double video_end_s =
        entry["firstFrameOffsetMs"].get<double>() / 1000 + std::stod(probe["format"]["duration"].get<std::string>());
    EXPECT_GT(video_end_s, killed_s - 2.0) << probe.dump();
    EXPECT_LT(video_end_s, killed_after_ask_s + 1.0) << probe.dump();

    for (const char* source : {"mic", "systemAudio"}) {
      ASSERT_TRUE(entry[source].is_object()) << source << ": " << entry.dump();
      fs::path wav = recordings_ / entry[source]["file"].get<std::string>();
      std::string wav_bytes = read_text(wav);
      EXPECT_EQ(u32_at(wav_bytes, 4), wav_bytes.size() - 8) << source;
      double sound_end_s = entry[source]["offsetMs"].get<double>() / 1000 + sox_seconds(wav);
      EXPECT_GT(sound_end_s, killed_s - 1.0) << source << ": " << entry.dump();
      EXPECT_LT(sound_end_s, killed_after_ask_s + 1.0) << source;
    }
    auto read = page.call("read_mouse_data", {{"id", id}});
    EXPECT_EQ(read["ok"], true) << read.dump();
  }
}

// What no rebuild can save stays as it was, with one line saying so, and the start goes on.
TEST_F(TakeSafety, ATakeDamagedBeyondRepairIsLeftAsItIsAndTheStartGoesOn) {
  fs::create_directories(recordings_);
  // The start of an MP4 whose media-data header was cut short, beside an index that names a
  // key frame where the media data would have been.
  std::string ftyp(
      "\0\0\0\x20"
      "ftypisom\0\0\x02\0"
      "isomiso2avc1mp41",
      32);
  std::string truncated_mdat = ftyp + std::string(
                                          "\0\0\0\x08"
                                          "free"
                                          "\0\0\0\0",
                                          12);
  video_index::Header header{320, 240,   30,
                             1,   90000, std::string("\0\0\0\x01\x67\x64\x00\x1f\xac\0\0\0\x01\x68\xee\x3c\x80", 17)};
  std::string index = video_index::header_bytes(header);
  video_index::append_record(index, {48, 1000, video_index::kKeyFlag, 0, 0, 3000});
  struct Case {
    std::string id;
    std::string video;
  } cases[] = {
      {"rec-1000", truncated_mdat},
      {"rec-2000", ftyp.substr(0, 20)},
  };
  for (const auto& c : cases) {
    std::ofstream(recordings_ / (c.id + ".mp4"), std::ios::binary) << c.video;
    std::ofstream(recordings_ / (c.id + ".mp4.index"), std::ios::binary) << index;
  }
  auto before = names_in(recordings_);

  fs::path err = scratch_->path() / "stderr";
  auto program = start_program(err);
  test::WsClient page(program->port(), "main", program->secret());
  auto listed = page.call("list_recordings");
  ASSERT_EQ(listed["ok"], true);
  EXPECT_TRUE(listed["value"].empty()) << listed.dump();
  EXPECT_EQ(names_in(recordings_), before);
  for (const auto& c : cases) {
    EXPECT_EQ(read_text(recordings_ / (c.id + ".mp4")), c.video) << c.id;
    EXPECT_EQ(read_text(recordings_ / (c.id + ".mp4.index")), index) << c.id;
  }
  // The start went on: a take records as usual.
  auto started = page.call("start_recording", {{"options", kBothSounds}});
  ASSERT_EQ(started["ok"], true) << started.dump();
  std::this_thread::sleep_for(1s);
  ASSERT_EQ(page.call("stop_recording")["ok"], true);

  std::string text = read_text(err);
  for (const auto& c : cases) {
    std::size_t lines = 0;
    for (std::size_t at = text.find(c.id); at != std::string::npos; at = text.find(c.id, at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << c.id << " in: " << text;
  }
}

// An X server of the test's own, which it may end mid-take without touching another test's. The
// server picks a free display number itself and names it once it listens.
class OwnXServer {
 public:
  OwnXServer() {
    int ends[2];
    if (::pipe(ends) != 0) return;
    ::fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    pid_ = test::spawn(
        {"Xvfb", "-displayfd", std::to_string(ends[1]), "-screen", "0", "1280x720x24", "-nolisten", "tcp", "-noreset"});
    ::close(ends[1]);
    std::string number;
    pollfd ready{ends[0], POLLIN, 0};
    char c = 0;
    while (::poll(&ready, 1, 15000) == 1 && ::read(ends[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(ends[0]);
    if (!number.empty() && c == '\n') display_ = ":" + number;
  }
  ~OwnXServer() { end(); }
  OwnXServer(const OwnXServer&) = delete;
  OwnXServer& operator=(const OwnXServer&) = delete;

  // Empty when the server did not start.
  const std::string& display() const { return display_; }
  // Gone, as at the end of a session: every client's connection breaks.
  void end() {
    test::stop(pid_);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

class TakeSafetyWithoutTheXServer : public TakeSafety {
 protected:
  void SetUp() override {
    if (std::getenv("PULSE_SERVER") == nullptr) GTEST_SKIP() << "no sound server (run inside scripts/desktop-session)";
    keep_sound_devices_running();
  }
};

// The session's X server going away mid-take: the program keeps going (no library ends it from a
// capture thread), and the take ends as the stop button ends it, with the frames, the pointer
// and the sound recorded until then. The session's end then stops the program (SIGHUP), or the
// page stops the take.
TEST_F(TakeSafetyWithoutTheXServer, ATakeWhoseServerGoesAwayStopsAsTheStopButtonStopsIt) {
  for (bool by_signal : {true, false}) {
    const char* how = by_signal ? "SIGHUP after the server's end" : "stop_recording after the server's end";
    SCOPED_TRACE(how);
    OwnXServer server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    test::ScopedEnv display_env("DISPLAY", server.display());
    // A process of its own: the server's end ends it, not the test.
    pid_t animation = test::spawn({PELKO_ANIMATED_WINDOW, "100", "100", "400", "300"}, server.display());
    auto scratch = std::make_shared<test::ScratchFolder>("pelko-x-lost");
    fs::path recordings = scratch->path() / "home" / "Videos" / "Pelko";
    std::string id;
    {
      test::HeadlessProgram program(test::ProgramStart{"", scratch, {}});
      test::WsClient page(program.port(), "launcher", program.secret());
      auto started = page.call("start_recording", {{"options", kBothSounds}});
      ASSERT_EQ(started["ok"], true) << started.dump();
      id = started["value"].get<std::string>();
      {
        // A pointer that moved before the end, for the track to keep.
        std::this_thread::sleep_for(1s);
        test::X11Client client(server.display());
        ASSERT_TRUE(client.connected());
        XWarpPointer(client.display(), None, client.root(), 0, 0, 0, 0, 321, 123);
        XSync(client.display(), False);
      }
      std::this_thread::sleep_for(2s);
      server.end();
      ::waitpid(animation, nullptr, 0);
      ASSERT_TRUE(program.running()) << "ended by " << program.ending();
      if (by_signal) {
        ::kill(program.pid(), SIGHUP);
        ASSERT_TRUE(ends_within(program, 5s));
        EXPECT_EQ(program.ending(), "exit 0");
      } else {
        auto stopped = page.call("stop_recording");
        ASSERT_EQ(stopped["ok"], true) << stopped.dump();
        EXPECT_EQ(stopped["value"]["id"], id);
      }
    }
    expect_whole_take(recordings, id, how);
    auto track = json::parse(read_text(recordings / (id + ".mouse.json")), nullptr, false);
    ASSERT_TRUE(track.is_object()) << "no pointer track";
    bool moved = std::any_of(track["samples"].begin(), track["samples"].end(),
                             [](const json& sample) { return sample[1] == 321 && sample[2] == 123; });
    EXPECT_TRUE(moved) << "the pointer's move is not in " << track.dump();

    // Listed as it was written, with nothing for the next start to repair.
    auto before = read_text(recordings / (id + ".meta.json"));
    test::HeadlessProgram restarted(test::ProgramStart{"", scratch, {}});
    test::WsClient page(restarted.port(), "main", restarted.secret());
    auto listed = page.call("list_recordings");
    ASSERT_EQ(listed["ok"], true);
    ASSERT_EQ(listed["value"].size(), 1u) << listed.dump();
    EXPECT_EQ(listed["value"][0]["id"], id);
    EXPECT_FALSE(listed["value"][0].contains("recovered")) << listed.dump();
    EXPECT_EQ(read_text(recordings / (id + ".meta.json")), before);
  }
}

}  // namespace
}  // namespace pelko
