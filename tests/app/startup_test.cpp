#include <gtest/gtest.h>

#include <thread>

#include "app/startup.h"
#include "config/app_config.h"
#include "config/embedded.h"
#include "framework/shell_headless/headless_shell.h"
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
    call.answer(json(app.states().order() == std::vector<std::type_index>{typeid(ExportState), typeid(RecorderState)}));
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

}  // namespace
}  // namespace pelko
