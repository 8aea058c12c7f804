// Two monitors: an X server of its own (the dummy video driver) with two RandR outputs, and a
// window manager on it whose work area a docked panel narrows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "recorder/sources.h"
#include "support/commands.h"
// Xlib's macros (Status, None) come after the program's headers.
#include "support/x11_client.h"

#include <X11/extensions/Xrandr.h>

namespace pelko {
namespace {

namespace fs = std::filesystem;

constexpr const char* kXorgConfig = R"(Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 512000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 4480 1440
  EndSubSection
EndSection
)";

// Gives an output an EDID block whose monitor-name descriptor reads `name`.
void set_edid_name(::Display* display, const std::string& output_name, const std::string& name) {
  unsigned char edid[128] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  unsigned char* descriptor = edid + 72;
  descriptor[3] = 0xFC;
  std::string text = (name + "\n            ").substr(0, 13);
  std::copy(text.begin(), text.end(), descriptor + 5);
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
  for (int i = 0; i < resources->noutput; ++i) {
    XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
    if (output_name == output->name) {
      XRRChangeOutputProperty(display, resources->outputs[i], XInternAtom(display, "EDID", False), XA_INTEGER, 8,
                              PropModeReplace, edid, sizeof edid);
    }
    XRRFreeOutputInfo(output);
  }
  XRRFreeScreenResources(resources);
  XSync(display, False);
}

class TwoMonitors : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    skip_reason_ = start();
    if (skip_reason_.empty()) app_ = test::make_app().release();
  }

  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
    client_.reset();
    test::stop(openbox_);
    test::stop(xorg_);
    if (saved_display_) setenv("DISPLAY", saved_display_->c_str(), 1);
    else unsetenv("DISPLAY");
    if (!folder_.empty()) fs::remove_all(folder_);
  }

  // Starts the server, lays out the monitors and the panel; a reason to skip when it cannot.
  static std::string start() {
    if (const char* display = std::getenv("DISPLAY")) saved_display_ = display;
    display_ = test::free_display(150, 200);
    if (display_.empty()) return "no free X display number";
    char folder[] = "/tmp/pelko-two-monitors.XXXXXX";
    if (mkdtemp(folder) == nullptr) return "no temporary folder";
    folder_ = folder;
    std::ofstream(folder_ / "xorg.conf") << kXorgConfig;
    xorg_ = test::spawn({"Xorg", display_, "-config", (folder_ / "xorg.conf").string(), "-noreset", "-nolisten", "tcp",
                         "-logfile", (folder_ / "xorg.log").string()},
                        "", (folder_ / "xorg.out").string());
    if (xorg_ < 0) return "Xorg cannot be started (packages xserver-xorg-core, xserver-xorg-video-dummy)";
    bool up = test::wait_until(
        [] {
          if (waitpid(xorg_, nullptr, WNOHANG) == xorg_) return true;
          ::Display* probe = XOpenDisplay(display_.c_str());
          if (probe != nullptr) XCloseDisplay(probe);
          return probe != nullptr;
        },
        std::chrono::seconds(15));
    client_ = std::make_unique<test::X11Client>(display_);
    if (!up || !client_->connected()) {
      xorg_ = waitpid(xorg_, nullptr, WNOHANG) == xorg_ ? -1 : xorg_;
      return "Xorg with the dummy driver did not start (see its log)";
    }

    const std::vector<std::vector<std::string>> layout = {
        {"xrandr", "--newmode", "1280x1024_60", "108.00", "1280", "1328", "1440", "1688", "1024", "1025", "1028",
         "1066", "+hsync", "+vsync"},
        {"xrandr", "--addmode", "DUMMY1", "1280x1024_60"},
        {"xrandr", "--output", "DUMMY1", "--mode", "1280x1024_60", "--right-of", "DUMMY0"},
        {"xrandr", "--output", "DUMMY0", "--mode", "1920x1080", "--primary"},
    };
    for (const auto& step : layout) {
      if (test::run(step, display_) != 0) return "xrandr could not lay out two monitors";
    }
    set_edid_name(client_->display(), "DUMMY1", "Studio 27");

    openbox_ = test::spawn({"openbox", "--sm-disable"}, display_);
    if (openbox_ < 0 || !window_manager_shows_windows()) return "openbox did not start on the test display";

    // A 40-pixel panel along the top of the first monitor.
    Window panel = client_->create({.x = 0,
                                    .y = 0,
                                    .width = 1920,
                                    .height = 40,
                                    .title = "Panel",
                                    .type = "_NET_WM_WINDOW_TYPE_DOCK",
                                    .map = false});
    long strut[12] = {0, 0, 40, 0, 0, 0, 0, 0, 0, 1919, 0, 0};
    XChangeProperty(client_->display(), panel, client_->atom("_NET_WM_STRUT_PARTIAL"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(strut), 12);
    XMapWindow(client_->display(), panel);
    XSync(client_->display(), False);
    if (!test::wait_until([&] { return client_->viewable(panel); })) {
      return "openbox did not show the panel";
    }
    setenv("DISPLAY", display_.c_str(), 1);
    return "";
  }

  // A window mapped while the window manager is still starting can be lost: map a probe until
  // one is shown.
  static bool window_manager_shows_windows() {
    Window probe = client_->create({.title = "probe", .map = false});
    bool shown = test::wait_until(
        [&] {
          XMapWindow(client_->display(), probe);
          XSync(client_->display(), False);
          return test::wait_until([&] { return client_->viewable(probe); }, std::chrono::milliseconds(300));
        },
        std::chrono::seconds(10));
    client_->destroy(probe);
    return shown;
  }

  void SetUp() override {
    if (!skip_reason_.empty()) GTEST_SKIP() << skip_reason_;
  }

  static inline std::string skip_reason_;
  static inline std::string display_;
  static inline std::optional<std::string> saved_display_;
  static inline fs::path folder_;
  static inline pid_t xorg_ = -1;
  static inline pid_t openbox_ = -1;
  static inline std::unique_ptr<test::X11Client> client_;
  static inline App* app_ = nullptr;
};

TEST_F(TwoMonitors, ListsBothWithNamesSizesAndWorkAreas) {
  // The panel's strut reaches the window manager's work area a moment after it is mapped.
  Result<json> entries = fail("not called");
  bool settled = test::wait_until([&] {
    entries = test::call(*app_, "list_monitors");
    return entries && entries->size() == 2 && (*entries)[0]["workY"] == 40;
  });
  ASSERT_TRUE(entries) << entries.error();
  EXPECT_TRUE(settled) << entries->dump();
  EXPECT_EQ(*entries, json::parse(R"([
    {"index": 1, "name": "Display 1", "width": 1920, "height": 1080, "x": 0, "y": 0,
     "workX": 0, "workY": 40, "workWidth": 1920, "workHeight": 1040, "isPrimary": true},
    {"index": 2, "name": "Studio 27", "width": 1280, "height": 1024, "x": 1920, "y": 0,
     "workX": 1920, "workY": 40, "workWidth": 1280, "workHeight": 984, "isPrimary": false}
  ])"));
}

TEST_F(TwoMonitors, IndexFindsTheMonitorAndItsMode) {
  auto system = open_window_system();
  ASSERT_TRUE(system) << system.error();
  auto second = monitor_by_index(**system, 2);
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(monitor_gdi_name(**system, *second), "DUMMY1");
  auto mode = monitor_mode(**system, *second);
  ASSERT_TRUE(mode) << mode.error();
  EXPECT_EQ(mode->width, 1280u);
  EXPECT_EQ(mode->height, 1024u);
  auto rects = monitor_rects(**system, *second);
  ASSERT_TRUE(rects) << rects.error();
  EXPECT_EQ(rects->monitor, (ScreenRect{1920, 0, 1280, 1024}));
  EXPECT_EQ(monitor_by_index(**system, 3).error(), "Failed to find the specified monitor.");
}

}  // namespace
}  // namespace pelko
