// Capture-source rules on a fake window system and a fake sound system.
#include <gtest/gtest.h>

#include <map>

#include "recorder/sources.h"
#include "support/commands.h"
#include "support/fake_window_system.h"

namespace pelko {
namespace {

using test::FakeMonitor;
using test::FakeWindow;
using test::FakeWindowSystem;

// An EDID base block with the given display descriptors (tag, 13 bytes of text) in slots 1 to 4.
std::vector<std::uint8_t> edid_with(const std::vector<std::pair<std::uint8_t, std::string>>& descriptors) {
  std::vector<std::uint8_t> edid(128, 0);
  const std::uint8_t header[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  std::copy(std::begin(header), std::end(header), edid.begin());
  std::size_t offset = 54;
  for (const auto& [tag, text] : descriptors) {
    edid[offset + 3] = tag;
    std::copy(text.begin(), text.end(), edid.begin() + static_cast<std::ptrdiff_t>(offset + 5));
    offset += 18;
  }
  return edid;
}

FakeMonitor monitor(ScreenRect rect, ScreenRect work, bool primary, std::string device, DisplayMode mode) {
  return {MonitorGeometry{rect, work, primary}, std::move(device), mode, std::nullopt};
}

TEST(EdidMonitorName, ReadsTheNameDescriptor) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> edid;
    std::optional<std::string> name;
  };
  auto timing_that_looks_like_a_name = edid_with({{0xFC, "Not a name\n  "}});
  timing_that_looks_like_a_name[54] = 0x3A;  // a pixel clock: a detailed timing, not a descriptor
  auto bad_header = edid_with({{0xFC, "Studio 27\n   "}});
  bad_header[0] = 0x01;
  const Case cases[] = {
      {"first slot, line feed and padding dropped", edid_with({{0xFC, "Studio 27\n   "}}), "Studio 27"},
      {"after serial and range descriptors",
       edid_with({{0xFF, "SN0001\n      "}, {0xFD, "xxxxxxxxxxxxx"}, {0xFC, "DELL U2720Q\n "}}), "DELL U2720Q"},
      {"thirteen characters, no line feed", edid_with({{0xFC, "ABCDEFGHIJKLM"}}), "ABCDEFGHIJKLM"},
      {"an empty name is still a name", edid_with({{0xFC, "\n            "}}), ""},
      {"8-bit text kept as its characters", edid_with({{0xFC, "Caf\xE9\n"}}), "Caf\xC3\xA9"},
      {"no name descriptor", edid_with({{0xFF, "SN0001\n      "}}), std::nullopt},
      {"a detailed timing is no descriptor", timing_that_looks_like_a_name, std::nullopt},
      {"short block", std::vector<std::uint8_t>(100, 0), std::nullopt},
      {"not an EDID header", bad_header, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(edid_monitor_name(c.edid), c.name) << c.what;
}

TEST(ListMonitors, EntriesInEnumerationOrder) {
  FakeWindowSystem system;
  // The second monitor is scaled: its mode is smaller than its rectangle.
  system.add_monitor(70, monitor({0, 0, 1920, 1080}, {0, 30, 1920, 1050}, true, "DP-1", {1920, 1080}));
  system.add_monitor(40, monitor({1920, -200, 2560, 1440}, {1920, -200, 2560, 1440}, false, "HDMI-1", {1280, 720}));
  system.monitor_table[70].edid = edid_with({{0xFC, "Studio 27\n   "}});
  system.monitor_table[40].edid = edid_with({{0xFF, "SN0001\n      "}});

  auto entries = list_monitors(system);
  ASSERT_TRUE(entries) << entries.error();
  EXPECT_EQ(*entries, json::parse(R"([
    {"index": 1, "name": "Studio 27", "width": 1920, "height": 1080, "x": 0, "y": 0,
     "workX": 0, "workY": 30, "workWidth": 1920, "workHeight": 1050, "isPrimary": true},
    {"index": 2, "name": "Display 2", "width": 1280, "height": 720, "x": 1920, "y": -200,
     "workX": 1920, "workY": -200, "workWidth": 2560, "workHeight": 1440, "isPrimary": false}
  ])"));
}

TEST(ListMonitors, FailuresEndTheWholeList) {
  struct Case {
    const char* what;
    std::function<void(FakeWindowSystem&)> break_it;
    std::string error;
  };
  const Case cases[] = {
      {"enumeration", [](FakeWindowSystem& s) { s.enumeration_error = "connection refused"; },
       "A Windows API call failed: connection refused"},
      {"rectangles", [](FakeWindowSystem& s) { s.monitor_table[2].geometry.reset(); }, "GetMonitorInfoW failed"},
      {"device name", [](FakeWindowSystem& s) { s.monitor_table[2].device.reset(); },
       "Failed to get monitor information."},
      {"display mode", [](FakeWindowSystem& s) { s.monitor_table[2].mode.reset(); },
       "Failed to get the monitor's display settings."},
  };
  for (const auto& c : cases) {
    FakeWindowSystem system;
    system.add_monitor(1, monitor({0, 0, 1920, 1080}, {0, 0, 1920, 1080}, true, "DP-1", {1920, 1080}));
    system.add_monitor(2, monitor({1920, 0, 1280, 1024}, {1920, 0, 1280, 1024}, false, "DP-2", {1280, 1024}));
    c.break_it(system);
    auto entries = list_monitors(system);
    ASSERT_FALSE(entries) << c.what;
    EXPECT_EQ(entries.error(), c.error) << c.what;
  }
}

TEST(MonitorByIndex, CountsFromOne) {
  FakeWindowSystem system;
  system.add_monitor(70, monitor({0, 0, 1920, 1080}, {0, 0, 1920, 1080}, true, "DP-1", {1920, 1080}));
  system.add_monitor(40, monitor({1920, 0, 1280, 1024}, {1920, 0, 1280, 1024}, false, "DP-2", {1280, 1024}));
  EXPECT_EQ(monitor_by_index(system, 1), MonitorHandle{70});
  EXPECT_EQ(monitor_by_index(system, 2), MonitorHandle{40});
  EXPECT_EQ(monitor_by_index(system, 0).error(), "The monitor index must be greater than zero.");
  EXPECT_EQ(monitor_by_index(system, 3).error(), "Failed to find the specified monitor.");
  EXPECT_EQ(monitor_by_index(system, (std::uint64_t{1} << 32) + 1).error(), "Failed to find the specified monitor.");
  system.enumeration_error = "connection refused";
  EXPECT_EQ(monitor_by_index(system, 1).error(), "A Windows API call failed: connection refused");
}

TEST(ListWindows, KeepsOnlyCapturableTitledWindowsOfUsefulSize) {
  struct Case {
    const char* what;
    FakeWindow window;
    bool listed;
  };
  auto sized = [](std::int32_t width, std::int32_t height) {
    FakeWindow w;
    w.rect = ScreenRect{5, 6, width, height};
    return w;
  };
  auto titled = [](std::optional<std::string> title) {
    FakeWindow w;
    w.title = std::move(title);
    return w;
  };
  auto styled = [](std::optional<WindowStyle> style) {
    FakeWindow w;
    w.style = style;
    return w;
  };
  FakeWindow unreadable_rect;
  unreadable_rect.rect = fail("BadWindow (invalid Window parameter)");
  const Case cases[] = {
      {"200 x 150", sized(200, 150), true},
      {"199 x 400", sized(199, 400), false},
      {"400 x 149", sized(400, 149), false},
      {"titled Pelko", titled("Pelko"), false},
      {"titled ' Pelko'", titled(" Pelko"), true},
      {"titled 'pelko'", titled("pelko"), true},
      {"title kept untrimmed", titled("  Notes - draft  "), true},
      {"empty title", titled(""), false},
      {"spaces only", titled("   "), false},
      {"tab, no-break and ideographic spaces", titled("\t\xC2\xA0\xE3\x80\x80"), false},
      {"no title", titled(std::nullopt), false},
      {"title not UTF-8", titled("Caf\xE9"), false},
      {"title with an encoded surrogate", titled("\xED\xA0\x80"), false},
      {"hidden", styled(WindowStyle{.visible = false}), false},
      {"child", styled(WindowStyle{.visible = true, .child = true}), false},
      {"tool window", styled(WindowStyle{.visible = true, .tool = true}), false},
      {"attributes unreadable", styled(std::nullopt), false},
      {"rectangle unreadable", unreadable_rect, false},
  };
  FakeWindowSystem system;
  json expected = json::array();
  WindowHandle handle = 1000;
  for (const auto& c : cases) {
    system.add_window(++handle, c.window);
    if (c.listed) expected.push_back(handle);
  }
  auto entries = list_windows(system);
  ASSERT_TRUE(entries) << entries.error();
  json listed = json::array();
  for (const auto& entry : *entries) listed.push_back(entry["hwnd"]);
  EXPECT_EQ(listed, expected);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    bool found = std::ranges::find(listed, json(1001 + static_cast<WindowHandle>(i))) != listed.end();
    EXPECT_EQ(found, cases[i].listed) << cases[i].what;
  }
}

TEST(ListWindows, EntryCarriesHandleTitleAndRectangle) {
  FakeWindowSystem system;
  system.add_window(0x3a00007, {WindowStyle{.visible = true}, "  Notes  ", ScreenRect{-8, 40, 1024, 768}});
  system.add_window(0x1c00002, {WindowStyle{.visible = true}, "Terminal", ScreenRect{1920, 0, 640, 480}});
  auto entries = list_windows(system);
  ASSERT_TRUE(entries) << entries.error();
  EXPECT_EQ(*entries, json::parse(R"([
    {"hwnd": 60817415, "title": "  Notes  ", "x": -8, "y": 40, "width": 1024, "height": 768},
    {"hwnd": 29360130, "title": "Terminal", "x": 1920, "y": 0, "width": 640, "height": 480}
  ])"));

  system.enumeration_error = "connection refused";
  EXPECT_EQ(list_windows(system).error(), "A Windows API call failed: connection refused");
}

TEST(WindowRect, AnswersCapturableWindowsOfAnySize) {
  FakeWindowSystem system;
  system.add_window(1, {WindowStyle{.visible = true}, "small", ScreenRect{30, 40, 100, 100}});
  system.add_window(2, {WindowStyle{.visible = false}, "hidden", ScreenRect{30, 40, 400, 300}});
  system.add_window(3, {WindowStyle{.visible = true, .tool = true}, "palette", ScreenRect{30, 40, 400, 300}});
  system.add_window(4,
                    {WindowStyle{.visible = true}, "racing", fail("BadDrawable (invalid Pixmap or Window parameter)")});

  EXPECT_EQ(window_rect(system, 1), json::parse(R"({"x": 30, "y": 40, "width": 100, "height": 100})"));
  EXPECT_EQ(window_rect(system, 2).error(), "window is gone");
  EXPECT_EQ(window_rect(system, 3).error(), "window is gone");
  EXPECT_EQ(window_rect(system, 99).error(), "window is gone");
  EXPECT_EQ(window_rect(system, 4).error(),
            "A Windows API call failed: BadDrawable (invalid Pixmap or Window parameter)");
}

class FakeDevice : public AudioDevice {
 public:
  explicit FakeDevice(Result<std::string> name) : name_(std::move(name)) {}
  Result<std::string> name() override { return name_; }
  Result<StreamConfig> default_input_config() override { return fail("unused"); }
  Result<StreamConfig> default_output_config() override { return fail("unused"); }
  Result<std::unique_ptr<InputStream>> build_input_stream(const StreamConfig&, AudioDataCallback,
                                                          AudioErrorCallback) override {
    return fail("unused");
  }

 private:
  Result<std::string> name_;
};

class FakeAudioHost : public AudioHost {
 public:
  std::optional<std::string> error;
  std::vector<Result<std::string>> names;

  Result<std::vector<std::unique_ptr<AudioDevice>>> input_devices() override {
    if (error) return fail(*error);
    std::vector<std::unique_ptr<AudioDevice>> devices;
    for (const auto& name : names) devices.push_back(std::make_unique<FakeDevice>(name));
    return devices;
  }
  std::unique_ptr<AudioDevice> default_input_device() override { return nullptr; }
  std::unique_ptr<AudioDevice> default_output_device() override { return nullptr; }
};

TEST(ListAudioInputs, NamesInDeviceOrder) {
  FakeAudioHost host;
  host.names = {"USB Microphone", fail("device vanished"), "Built-in Audio Analog Stereo"};
  EXPECT_EQ(list_audio_inputs(host), json::parse(R"(["USB Microphone", "Built-in Audio Analog Stereo"])"));
  host.names.clear();
  EXPECT_EQ(list_audio_inputs(host), json::array());
  host.error = "Connection refused";
  EXPECT_EQ(list_audio_inputs(host), json::array());
}

TEST(SourceCommands, WindowRectReadsItsHandle) {
  auto app = test::make_app();
  auto missing = test::call(*app, "window_rect", json::object());
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("hwnd"), std::string::npos) << missing.error();
  auto fraction = test::call(*app, "window_rect", {{"hwnd", 1.5}});
  ASSERT_FALSE(fraction);
  EXPECT_NE(fraction.error().find("invalid"), std::string::npos) << fraction.error();
  for (const char* name : {"list_monitors", "list_windows", "list_audio_inputs", "window_rect"}) {
    EXPECT_TRUE(program_commands().contains(name)) << name;
  }
}

}  // namespace
}  // namespace pelko
