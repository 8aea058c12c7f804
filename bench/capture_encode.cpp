// Screen capture and H.264 encoding of a whole 1920 × 1080 monitor, beside ffmpeg's own X11 grabber
// with libx264 at the same size, rate and bitrate, on two pictures: one whose every pixel changes in
// every frame, and a tutorial-like one (a still page, one typing line, a moving pointer). Prints
// frames encoded against frames offered, the largest gap between two encoded frames, CPU seconds
// per recorded second and the machine's load. On a shared machine the load moves the CPU figures,
// so the recorder and ffmpeg take turns, round after round, and the ratio is of their sums.
//   pelko_capture_bench [seconds] [rounds]  (inside scripts/desktop-session)
//   pelko_capture_bench drop [seconds] [fps] (one long take of the moving picture, frames and gaps)
//   pelko_capture_bench animate|tutorial     (the pictures; started by the bench itself)
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "load_average.h"
#include "platform/ffmpeg/bgra_to_i420.h"
#include "recorder/recorder.h"

extern "C" {
#include <libswscale/swscale.h>
}

// Xlib's macros clash with the program's names: it comes last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#undef Status

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A page-like picture twice the screen's width: soft colour bands under rows of small dark marks
// like text. `tutorial` false: scrolled a little at 120 Hz, so that every pixel changes in every
// captured frame. True: the page stands still but for one line of 600 × 40 where a word more is
// typed every 100 ms, while the pointer moves at a mouse's 125 reports a second.
int animate(bool tutorial) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  Window root = DefaultRootWindow(display);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  Window window = XCreateWindow(display, root, 0, 0, kWidth, kHeight, 0, CopyFromParent, InputOutput, CopyFromParent,
                                CWOverrideRedirect, &attributes);
  XMapRaised(display, window);
  Pixmap picture = XCreatePixmap(display, window, kWidth * 2, kHeight, DefaultDepth(display, 0));
  XImage* image = XCreateImage(display, DefaultVisual(display, 0), DefaultDepth(display, 0), ZPixmap, 0, nullptr,
                               kWidth * 2, kHeight, 32, 0);
  image->data = static_cast<char*>(std::malloc(static_cast<std::size_t>(image->bytes_per_line) * kHeight));
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth * 2; ++x) {
      double v = std::sin(x * 0.004) + std::sin(y * 0.006) + std::sin((x + y) * 0.003);
      auto channel = [&](double phase) { return static_cast<unsigned long>(170 + 60 * std::sin(v + phase)); };
      XPutPixel(image, x, y, channel(0) << 16 | channel(2) << 8 | channel(4));
    }
  }
  GC gc = XCreateGC(display, picture, 0, nullptr);
  XPutImage(display, picture, gc, image, 0, 0, 0, 0, kWidth * 2, kHeight);
  XDestroyImage(image);
  std::uint32_t seed = 12345;
  auto next = [&](std::uint32_t range) {
    seed = seed * 1664525 + 1013904223;
    return static_cast<int>((seed >> 8) % range);
  };
  XSetForeground(display, gc, 0x202020);
  for (int line = 24; line < kHeight - 24; line += 22) {
    for (int x = 16; x < kWidth * 2 - 32;) {
      int word = 3 + next(8);
      for (int letter = 0; letter < word; ++letter, x += 9) {
        XFillRectangle(display, picture, gc, x, line + next(4), 2 + next(6), 8 + next(6));
      }
      x += 9;
    }
  }
  if (!tutorial) {
    for (unsigned step = 0;; ++step) {
      XCopyArea(display, picture, window, gc, static_cast<int>(step * 7 % kWidth), 0, kWidth, kHeight, 0, 0);
      XSync(display, False);
      std::this_thread::sleep_for(8ms);
    }
  }
  XCopyArea(display, picture, window, gc, 0, 0, kWidth, kHeight, 0, 0);
  constexpr int kLineX = 400;
  constexpr int kLineY = 500;
  constexpr int kLineWidth = 600;
  constexpr int kLineHeight = 40;
  int typed = 0;
  for (unsigned step = 0;; ++step) {
    double angle = step * 0.03;
    XTestFakeMotionEvent(display, 0, 960 + static_cast<int>(500 * std::cos(angle)),
                         540 + static_cast<int>(300 * std::sin(angle)), CurrentTime);
    // Every 100 ms one more word, from the start of the line again once it is full.
    if (step % 12 == 0) {
      if (typed + 60 > kLineWidth) {
        XSetForeground(display, gc, 0xF4F4F4);
        XFillRectangle(display, window, gc, kLineX, kLineY, kLineWidth, kLineHeight);
        typed = 0;
      }
      XSetForeground(display, gc, 0x202020);
      for (int letter = 0, letters = 3 + next(5); letter < letters; ++letter, typed += 11) {
        XFillRectangle(display, window, gc, kLineX + 8 + typed, kLineY + 10 + next(4), 3 + next(6), 14 + next(8));
      }
      typed += 11;
    }
    XSync(display, False);
    std::this_thread::sleep_for(8ms);
  }
}

double cpu_seconds(const rusage& usage) {
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double self_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return cpu_seconds(usage);
}

pid_t spawn(const std::vector<std::string>& args, const char* log = "/dev/null") {
  std::vector<char*> argv;
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int frames_in(const fs::path& file) {
  std::string command =
      "ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames "
      "-of default=nw=1:nk=1 '" +
      file.string() + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  int frames = -1;
  if (std::fscanf(pipe, "%d", &frames) != 1) frames = -1;
  pclose(pipe);
  return frames;
}

// The largest time between two frames of the file, in milliseconds; -1 when it cannot be read.
double largest_gap_ms(const fs::path& file) {
  std::string command = "ffprobe -v error -select_streams v:0 -show_entries packet=pts_time -of csv=p=0 '" +
                        file.string() + "' | sort -g";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  double previous = -1;
  double largest = -1;
  for (double time = 0; std::fscanf(pipe, "%lf", &time) == 1; previous = time) {
    if (previous >= 0) largest = std::max(largest, (time - previous) * 1000);
  }
  pclose(pipe);
  return largest;
}

// Milliseconds one whole-frame BGRA → YUV 4:2:0 conversion takes: the recorder's own
// (`swscale` false), or swscale's as the encoder used it before.
double conversion_ms(bool swscale) {
  std::vector<std::uint8_t> bgra(std::size_t{kWidth} * kHeight * 4);
  std::uint32_t seed = 99;
  for (auto& byte : bgra) byte = static_cast<std::uint8_t>((seed = seed * 1664525 + 1013904223) >> 24);
  std::vector<std::uint8_t> yuv(std::size_t{kWidth} * kHeight * 3 / 2);
  SwsContext* scaler = sws_getContext(kWidth, kHeight, AV_PIX_FMT_BGR0, kWidth, kHeight, AV_PIX_FMT_YUV420P, SWS_POINT,
                                      nullptr, nullptr, nullptr);
  sws_setColorspaceDetails(scaler, sws_getCoefficients(SWS_CS_DEFAULT), 1, sws_getCoefficients(SWS_CS_ITU709), 0, 0,
                           1 << 16, 1 << 16);
  const std::uint8_t* source[1] = {bgra.data()};
  const int source_stride[1] = {kWidth * 4};
  std::uint8_t* planes[3] = {yuv.data(), yuv.data() + kWidth * kHeight, yuv.data() + kWidth * kHeight * 5 / 4};
  const int strides[3] = {kWidth, kWidth / 2, kWidth / 2};
  constexpr int kFrames = 60;
  double cpu_before = self_cpu_seconds();
  for (int i = 0; i < kFrames; ++i) {
    if (swscale) {
      sws_scale(scaler, source, source_stride, 0, kHeight, planes, strides);
    } else {
      pelko::bgra_to_i420(bgra.data(), kWidth * 4, kWidth, kHeight, planes, strides);
    }
  }
  double ms = (self_cpu_seconds() - cpu_before) * 1000 / kFrames;
  sws_freeContext(scaler);
  return ms;
}

struct Figures {
  int captured = -1;  // frames handed to the encoder, where known
  int encoded = 0;    // frames in the file
  double largest_gap_ms = -1;
  double cpu_per_second = 0;
  std::string load;  // the machine's load at the end of the run
};

// Counts the frames the capture hands to the encoder.
class CountingEncoder : public pelko::VideoEncoder {
 public:
  CountingEncoder(std::unique_ptr<pelko::VideoEncoder> inner, std::atomic<int>& sent)
      : inner_(std::move(inner)), sent_(sent) {}
  pelko::Status send(const pelko::BgraFrame& frame, std::chrono::nanoseconds time) override {
    ++sent_;
    return inner_->send(frame, time);
  }
  pelko::Status finish() override { return inner_->finish(); }

 private:
  std::unique_ptr<pelko::VideoEncoder> inner_;
  std::atomic<int>& sent_;
};

Figures record_with_pelko(const fs::path& folder, std::uint32_t fps, int seconds) {
  std::atomic<int> sent{0};
  pelko::RecorderState state;
  state.platform.recordings_folder = [&]() -> pelko::Result<fs::path> { return folder; };
  state.platform.open_encoder =
      [&](const pelko::VideoEncoderSettings& settings) -> pelko::Result<std::unique_ptr<pelko::VideoEncoder>> {
    auto inner = pelko::open_video_encoder(settings);
    if (!inner) return pelko::fail(inner.error());
    return std::make_unique<CountingEncoder>(std::move(*inner), sent);
  };
  pelko::RecordOptions options;
  options.mode = "monitor";
  options.monitor_index = 1;
  options.fps = fps;
  pelko::ExclusionSet excluded;
  double cpu_before = self_cpu_seconds();
  auto started = Clock::now();
  auto id = pelko::start_recording(options, state, &excluded);
  if (!id) {
    std::fprintf(stderr, "start failed: %s\n", id.error().c_str());
    return {};
  }
  std::this_thread::sleep_until(started + std::chrono::seconds(seconds));
  std::unique_ptr<pelko::ActiveRecording> recording = std::move(**state.active.lock());
  recording.reset();  // stops the capture and finishes the file
  double wall = std::chrono::duration<double>(Clock::now() - started).count();
  Figures figures;
  figures.cpu_per_second = (self_cpu_seconds() - cpu_before) / wall;
  figures.captured = sent;
  figures.encoded = frames_in(folder / (id->get<std::string>() + ".mp4"));
  figures.largest_gap_ms = largest_gap_ms(folder / (id->get<std::string>() + ".mp4"));
  figures.load = bench::load_average();
  return figures;
}

Figures record_with_ffmpeg(const fs::path& folder, std::uint32_t fps, int seconds, bool same_settings) {
  fs::path output = folder / (std::string("ffmpeg-") + (same_settings ? "fast-" : "") + std::to_string(fps) + ".mp4");
  fs::path log = folder / "ffmpeg.log";
  std::string bitrate = std::to_string(pelko::encoder_bitrate(kWidth, kHeight, fps));
  std::vector<std::string> args = {"ffmpeg",
                                   "-y",
                                   "-nostdin",
                                   "-f",
                                   "x11grab",
                                   "-draw_mouse",
                                   "0",
                                   "-framerate",
                                   std::to_string(fps),
                                   "-video_size",
                                   std::to_string(kWidth) + "x" + std::to_string(kHeight),
                                   "-i",
                                   std::string(std::getenv("DISPLAY")) + "+0,0",
                                   "-t",
                                   std::to_string(seconds),
                                   "-c:v",
                                   "libx264",
                                   "-b:v",
                                   bitrate,
                                   "-pix_fmt",
                                   "yuv420p"};
  if (same_settings) args.insert(args.end(), {"-preset", "superfast", "-tune", "zerolatency"});
  args.push_back(output.string());
  pid_t pid = spawn(args, log.c_str());
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return {};
  Figures figures;
  figures.cpu_per_second = cpu_seconds(usage) / seconds;
  figures.encoded = frames_in(output);
  figures.largest_gap_ms = largest_gap_ms(output);
  figures.load = bench::load_average();
  // The file has a constant rate: frames the grabber missed are filled with copies ("dup=").
  std::ifstream in(log);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (auto at = text.rfind("dup="); at != std::string::npos) {
    figures.captured = figures.encoded - std::atoi(text.c_str() + at + 4);
  }
  return figures;
}

// One long take of the moving picture: frames encoded against frames offered, and the largest gap.
int record_drop(const fs::path& self, const fs::path& folder, int seconds, std::uint32_t fps) {
  pid_t animator = spawn({self.string(), "animate"});
  std::this_thread::sleep_for(2s);
  std::printf("1920x1080 at %u fps for %d s, every pixel changing in every frame, %u cores; %s at the start\n", fps,
              seconds, std::thread::hardware_concurrency(), bench::load_average().c_str());
  Figures f = record_with_pelko(folder, fps, seconds);
  kill(animator, SIGTERM);
  waitpid(animator, nullptr, 0);
  int offered = static_cast<int>(fps) * seconds;
  std::printf("%8s %9s %8s %15s %9s %12s\n", "offered", "captured", "encoded", "encoded/offered", "gap ms",
              "CPU s per s");
  std::printf("%8d %9d %8d %15.3f %9.0f %12.2f   %s\n", offered, f.captured, f.encoded,
              static_cast<double>(f.encoded) / offered, f.largest_gap_ms, f.cpu_per_second, f.load.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "animate") return animate(false);
  if (argc > 1 && std::string(argv[1]) == "tutorial") return animate(true);
  if (std::getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr, "no X display: run inside scripts/desktop-session\n");
    return 1;
  }
  char folder_name[] = "/tmp/pelko-capture-bench.XXXXXX";
  if (mkdtemp(folder_name) == nullptr) return 1;
  fs::path folder = folder_name;
  if (argc > 1 && std::string(argv[1]) == "drop") {
    int result = record_drop(argv[0], folder, argc > 2 ? std::atoi(argv[2]) : 60,
                             argc > 3 ? static_cast<std::uint32_t>(std::atoi(argv[3])) : 60);
    fs::remove_all(folder);
    return result;
  }
  int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
  int rounds = std::max(argc > 2 ? std::atoi(argv[2]) : 2, 1);
  const std::vector<std::uint32_t> rates = {30, 60};
  struct Picture {
    const char* mode;
    const char* description;
  };
  const Picture pictures[] = {
      {"animate", "a page-like picture scrolling under the capture (every pixel changes in every frame)"},
      {"tutorial", "a still page, one 600x40 line typed into every 100 ms, a moving pointer"},
  };
  std::printf("%s at the start; %d rounds of pelko then ffmpeg at the same preset\n", bench::load_average().c_str(),
              rounds);
  for (const Picture& shown : pictures) {
    pid_t animator = spawn({argv[0], shown.mode});
    std::this_thread::sleep_for(2s);

    std::printf("1920x1080, %s, %d s per run, %u cores\n", shown.description, seconds,
                std::thread::hardware_concurrency());
    // Offered: the frames the changing screen offers at the rate (on the tutorial picture, where it
    // changes); captured: distinct frames handed to the encoder (ffmpeg: its file's frames less the
    // copies it reports); dropped: offered but never captured.
    std::printf("%-36s %4s %8s %9s %8s %8s %9s %12s\n", "", "fps", "offered", "captured", "encoded", "dropped",
                "gap ms", "CPU s per s");
    for (std::uint32_t fps : rates) {
      bool tutorial = std::string(shown.mode) == "tutorial";
      int offered = tutorial ? 10 * seconds : static_cast<int>(fps) * seconds;
      auto row = [&](const char* name, const Figures& f) {
        std::string captured = f.captured < 0 ? "-" : std::to_string(f.captured);
        int distinct = f.captured < 0 ? f.encoded : f.captured;
        // On the tutorial picture, frames between the changes are no loss.
        std::string dropped = tutorial ? "-" : std::to_string(std::max(offered - distinct, 0));
        std::printf("%-36s %4u %8d %9s %8d %8s %9.0f %12.2f   %s\n", name, fps, offered, captured.c_str(), f.encoded,
                    dropped.c_str(), f.largest_gap_ms, f.cpu_per_second, f.load.c_str());
        std::fflush(stdout);
      };
      double ours_cpu = 0;
      double same_cpu = 0;
      int ours_captured = 0;
      for (int round = 0; round < rounds; ++round) {
        Figures ours = record_with_pelko(folder, fps, seconds);
        row("pelko (capture + encoder)", ours);
        Figures same = record_with_ffmpeg(folder, fps, seconds, true);
        row("ffmpeg x11grab libx264 (our preset)", same);
        ours_cpu += ours.cpu_per_second;
        same_cpu += same.cpu_per_second;
        ours_captured += ours.captured;
      }
      Figures theirs = record_with_ffmpeg(folder, fps, seconds, false);
      row("ffmpeg x11grab libx264 (defaults)", theirs);
      std::printf("  CPU ratio pelko / ffmpeg: %.2f (same preset, sums of %d rounds), %.2f (defaults, last round)\n",
                  ours_cpu / same_cpu, rounds, ours_cpu / rounds / theirs.cpu_per_second);
      // What converting whole frames costs of the recorder's CPU: one conversion per frame sent.
      double per_frame = conversion_ms(false);
      double converting = per_frame * ours_captured / rounds / seconds / 1000;
      std::printf(
          "  whole-frame BGRA to YUV conversion: %.2f ms a frame (swscale %.2f), %.3f CPU s per s = %.0f %% of "
          "pelko's   %s\n",
          per_frame, conversion_ms(true), converting, converting * 100 * rounds / ours_cpu,
          bench::load_average().c_str());
    }
    kill(animator, SIGTERM);
    waitpid(animator, nullptr, 0);
  }
  fs::remove_all(folder);
  return 0;
}
