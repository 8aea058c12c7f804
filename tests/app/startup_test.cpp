#include <gtest/gtest.h>

#include <thread>

#include "app/startup.h"
#include "config/app_config.h"
#include "config/embedded.h"
#include "framework/shell_headless/headless_shell.h"
#include "lib/commands.h"
#include "lib/export_engine.h"
#include "lib/export_state.h"
#include "recorder/recorder_state.h"
#include "support/commands.h"
#include "support/ws_client.h"

namespace pelko {
namespace {

struct Fault {
  const char* name;
  RunOptions options;
  const char* message;
};

class StartupFailure : public ::testing::TestWithParam<Fault> {};

TEST_P(StartupFailure, EndsWith101AndItsMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  RunOptions options = GetParam().options;
  options.headless = true;
  options.identifier = test::test_context().config.identifier;
  EXPECT_EXIT(std::exit(run(options)), ::testing::ExitedWithCode(101), GetParam().message);
}

RunOptions with(void (*set)(RunOptions&)) {
  RunOptions options;
  set(options);
  return options;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, StartupFailure,
    ::testing::Values(
        Fault{"ContextThread", with([](RunOptions& o) { o.fail_context_thread = true; }),
              "^unable to create thread with 8MiB stack"},
        Fault{"ContextBuild", with([](RunOptions& o) { o.fail_context_build = true; }),
              "generated application context failed during its creation"},
        Fault{"AppBuild", with([](RunOptions& o) { o.fail_app_build = true; }), "^error while running Pelko: "},
        Fault{"WindowCreation", with([](RunOptions& o) { o.faults.window_creation = true; }), "Failed to setup app: "}),
    [](const ::testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

TEST(Startup, StatesAreRegisteredInOrderAndFoundFromTheFirstCommand) {
  Builder builder;
  configure(builder);
  bool export_found = false;
  bool recorder_found = false;
  builder.invoke_handler([&](App& app, Invocation& call) {
    if (call.command != "probe") return false;
    export_found = app.states().try_get<ExportState>() != nullptr;
    recorder_found = app.states().try_get<RecorderState>() != nullptr;
    call.answer(
        json(app.states().order() ==
             std::vector<std::type_index>{typeid(ExportState), typeid(ExportEngineState), typeid(RecorderState)}));
    app.request_exit(0);
    return true;
  });
  auto app = builder.build(test::test_context(), std::make_unique<HeadlessShell>());
  ASSERT_TRUE(app.has_value()) << app.error();
  std::uint16_t port = (*app)->server().port();
  std::string secret = (*app)->secret();
  json answer;
  std::thread page([&] {
    test::WsClient client(port, "launcher", secret);
    answer = client.call("probe");
  });
  int code = (*app)->run();
  page.join();
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(export_found);
  EXPECT_TRUE(recorder_found);
  EXPECT_EQ(answer["value"], true);
}

TEST(Startup, ConfiguredWindowsExistWhenSetupRuns) {
  Builder builder;
  configure(builder);
  WindowInfo main_info, launcher_info;
  bool seen = false;
  builder.setup([&](App& app) -> Status {
    seen = app.shell().has_window("main") && app.shell().has_window("launcher");
    main_info = *app.shell().info("main");
    launcher_info = *app.shell().info("launcher");
    app.request_exit(0);
    return {};
  });
  auto app = builder.build(test::test_context(), std::make_unique<HeadlessShell>(1920, 1080));
  ASSERT_TRUE(app.has_value());
  EXPECT_EQ((*app)->run(), 0);
  ASSERT_TRUE(seen);
  EXPECT_FALSE(main_info.visible);
  EXPECT_TRUE(launcher_info.visible);
  EXPECT_EQ(launcher_info.width, 448);
  EXPECT_EQ(launcher_info.height, 560);
  EXPECT_EQ(launcher_info.x, (1920 - 448) / 2);
  EXPECT_EQ(launcher_info.y, (1080 - 560) / 2);
  EXPECT_TRUE(launcher_info.always_on_top);
  EXPECT_TRUE(launcher_info.transparent);
  EXPECT_FALSE(launcher_info.decorations);
  EXPECT_FALSE(launcher_info.resizable);
  EXPECT_EQ(main_info.width, 1280);
  EXPECT_EQ(main_info.height, 800);
}

// Main's page waits while the launcher starts, until a page has painted or main is shown; nothing
// the launcher does before that is lost.
struct HeldPage {
  const char* name;
  std::vector<std::pair<std::string, json>> calls;  // from the launcher's page
  bool main_waits;
  bool main_visible;
};

class MainPageAtStart : public ::testing::TestWithParam<HeldPage> {};

TEST_P(MainPageAtStart, WaitsForAPaintOrAShow) {
  Builder builder;
  configure(builder);
  auto* shell = new HeadlessShell(1920, 1080);
  bool launcher_waits = true;
  bool main_waits = false;
  bool main_visible = false;
  builder.invoke_handler([&](App& app, Invocation& call) {
    if (call.command != "probe") return invoke_handler(app, call);
    launcher_waits = shell->page_waits("launcher");
    main_waits = shell->page_waits("main");
    main_visible = app.shell().info("main")->visible;
    call.answer(json(nullptr));
    app.request_exit(0);
    return true;
  });
  auto app = builder.build(test::test_context(), std::unique_ptr<Shell>(shell));
  ASSERT_TRUE(app.has_value()) << app.error();
  std::uint16_t port = (*app)->server().port();
  std::string secret = (*app)->secret();
  std::vector<json> answers;
  std::thread page([&] {
    test::WsClient client(port, "launcher", secret);
    for (const auto& [command, args] : GetParam().calls) answers.push_back(client.call(command, args));
    client.call("probe");
  });
  EXPECT_EQ((*app)->run(), 0);
  page.join();
  for (const json& answer : answers) EXPECT_EQ(answer["ok"], true) << answer.dump();
  EXPECT_FALSE(launcher_waits);
  EXPECT_EQ(main_waits, GetParam().main_waits);
  EXPECT_EQ(main_visible, GetParam().main_visible);
}

INSTANTIATE_TEST_SUITE_P(
    Start, MainPageAtStart,
    ::testing::Values(
        HeldPage{"BeforeAnyPaint", {}, true, false},
        HeldPage{"AfterTheLaunchersPaint", {{"page:painted", json::object()}}, false, false},
        HeldPage{"ShownBeforeAnyPaint", {{"show_studio", json::object()}}, false, true},
        HeldPage{"PaintedTwice", {{"page:painted", json::object()}, {"page:painted", json::object()}}, false, false}),
    [](const ::testing::TestParamInfo<HeldPage>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelko
