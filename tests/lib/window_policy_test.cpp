#include <gtest/gtest.h>

#include <chrono>

#include "support/running_app.h"
#include "support/ws_client.h"

namespace pelko {
namespace {

using namespace std::chrono_literals;

bool visible(test::RunningApp& app, const char* label) {
  return app.on_loop([label](App& a) { return a.shell().info(label)->visible; });
}

TEST(ClosePolicy, ClosingMainWhileTheLauncherIsVisibleOnlyHidesIt) {
  auto app = test::RunningApp::program();
  app->on_loop([](App& a) { (void)a.shell().show("main"); });
  ASSERT_TRUE(app->on_loop([](App& a) { return a.shell().close("main").has_value(); }));
  EXPECT_TRUE(app->on_loop([](App& a) { return a.shell().has_window("main"); }));
  EXPECT_FALSE(visible(*app, "main"));
  EXPECT_FALSE(app->wait_for_exit(100ms).has_value()) << "the program ended";

  // With the launcher hidden, closing main again ends the program with 0.
  test::WsClient page(app->port(), "launcher", app->secret());
  ASSERT_EQ(page.call("hide_launcher")["ok"], true);
  app->app().shell().post([&] { (void)app->app().shell().close("main"); });
  EXPECT_EQ(app->wait_for_exit(5s), 0);
}

TEST(ClosePolicy, ClosingTheLauncherIsNotIntercepted) {
  auto app = test::RunningApp::program();
  ASSERT_TRUE(app->on_loop([](App& a) { return a.shell().close("launcher").has_value(); }));
  EXPECT_FALSE(app->on_loop([](App& a) { return a.shell().has_window("launcher"); }));
  EXPECT_TRUE(app->on_loop([](App& a) { return a.shell().has_window("main"); }));
  EXPECT_FALSE(visible(*app, "main"));
  EXPECT_FALSE(app->wait_for_exit(100ms).has_value());
  // With no launcher at all, closing main ends the program.
  app->app().shell().post([&] { (void)app->app().shell().close("main"); });
  EXPECT_EQ(app->wait_for_exit(5s), 0);
}

TEST(ClosePolicy, QuitAppEndsTheLoopWithZero) {
  auto app = test::RunningApp::program();
  test::WsClient page(app->port(), "main", app->secret());
  EXPECT_EQ(page.call("quit_app")["value"], nullptr);
  EXPECT_EQ(app->wait_for_exit(5s), 0);
}

// How the program is asked to end: quit_app, or closing main once the launcher is hidden.
struct EndCase {
  const char* how;
  bool close_main;
};
const EndCase kEnds[] = {{"quit_app", false}, {"closing main", true}};

void ask_to_end(test::RunningApp& app, test::WsClient& launcher, const EndCase& c) {
  if (!c.close_main) {
    EXPECT_EQ(launcher.call("quit_app")["value"], nullptr);
    return;
  }
  ASSERT_EQ(launcher.call("hide_launcher")["ok"], true);
  app.app().shell().post([&app] { (void)app.app().shell().close("main"); });
}

TEST(ClosePolicy, TheProgramEndsOnceAListeningPageHasSaved) {
  for (const EndCase& c : kEnds) {
    auto app = test::RunningApp::program();
    app->on_loop([](App& a) { (void)a.shell().show("main"); });
    test::WsClient studio(app->port(), "main", app->secret());
    test::WsClient launcher(app->port(), "launcher", app->secret());
    ASSERT_EQ(studio.call("event:listen", {{"event", "app://before-exit"}})["ok"], true);
    ask_to_end(*app, launcher, c);
    auto asked = studio.receive_within(2s).message;
    ASSERT_TRUE(asked.has_value()) << c.how << ": the page was not asked to save";
    EXPECT_EQ((*asked)["event"], "app://before-exit") << c.how;
    // The page is still there and served while it saves; a closed window is hidden meanwhile.
    EXPECT_FALSE(app->wait_for_exit(300ms).has_value()) << c.how;
    EXPECT_EQ(studio.call("window:label")["value"], "main") << c.how;
    EXPECT_NE(visible(*app, "main"), c.close_main) << c.how;
    EXPECT_EQ(studio.call("page:saved")["ok"], true) << c.how;
    EXPECT_EQ(app->wait_for_exit(1s), 0) << c.how;
  }
}

TEST(ClosePolicy, APageThatDoesNotAnswerHoldsTheEndTwoSecondsAtMost) {
  for (const EndCase& c : kEnds) {
    auto app = test::RunningApp::program();
    test::WsClient studio(app->port(), "main", app->secret());
    test::WsClient launcher(app->port(), "launcher", app->secret());
    ASSERT_EQ(studio.call("event:listen", {{"event", "app://before-exit"}})["ok"], true);
    auto asked = std::chrono::steady_clock::now();
    ask_to_end(*app, launcher, c);
    EXPECT_FALSE(app->wait_for_exit(1500ms).has_value()) << c.how;
    EXPECT_EQ(app->wait_for_exit(2s), 0) << c.how;
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 3s) << c.how;
  }
}

TEST(ClosePolicy, APageThatGoesWhileAskedNoLongerHoldsTheEnd) {
  auto app = test::RunningApp::program();
  test::WsClient launcher(app->port(), "launcher", app->secret());
  auto studio = std::make_unique<test::WsClient>(app->port(), "main", app->secret());
  ASSERT_EQ(studio->call("event:listen", {{"event", "app://before-exit"}})["ok"], true);
  EXPECT_EQ(launcher.call("quit_app")["value"], nullptr);
  auto asked = studio->receive_within(2s).message;
  ASSERT_TRUE(asked.has_value()) << "the page was not asked to save";
  EXPECT_EQ((*asked)["event"], "app://before-exit");
  studio.reset();
  EXPECT_EQ(app->wait_for_exit(1s), 0);
}

TEST(FrameworkCommands, OverlayWindowsCreatedAtRunTimeMayOperateOnWindows) {
  auto app = test::RunningApp::program();
  test::WsClient launcher(app->port(), "launcher", app->secret());
  launcher.send({{"id", 0}, {"cmd", "event:listen"}, {"args", {{"event", "window://created"}}}});
  EXPECT_EQ(launcher.receive()["ok"], true);
  json created = launcher.call("webview:create", {{"label", "prompter"},
                                                  {"options",
                                                   {{"url", "index.html"},
                                                    {"title", "Pelko Prompter"},
                                                    {"width", 560},
                                                    {"height", 380},
                                                    {"visible", false},
                                                    {"decorations", false},
                                                    {"transparent", true},
                                                    {"skipTaskbar", true},
                                                    {"alwaysOnTop", true}}}});
  ASSERT_EQ(created["ok"], true) << created.dump();
  json notice = launcher.receive();
  EXPECT_EQ(notice["event"], "window://created");
  EXPECT_EQ(notice["payload"]["label"], "prompter");

  test::WsClient prompter(app->port(), "prompter", app->secret());
  for (auto [command, args] : std::vector<std::pair<std::string, json>>{
           {"window:show", json::object()},
           {"window:set_focus", json::object()},
           {"window:set_position", {{"x", 100}, {"y", 50}, {"unit", "physical"}}},
           {"window:set_size", {{"width", 600}, {"height", 400}, {"unit", "physical"}}},
           {"window:set_ignore_cursor_events", {{"value", true}}},
           {"window:hide", {{"label", "launcher"}}},
       }) {
    json answer = prompter.call(command, args);
    EXPECT_EQ(answer["ok"], true) << command << ": " << answer.dump();
  }
  json info = prompter.call("window:info")["value"];
  EXPECT_EQ(info["visible"], true);
  EXPECT_EQ(info["x"], 100);
  EXPECT_EQ(info["width"], 600);
  EXPECT_FALSE(visible(*app, "launcher"));

  for (const char* refused : {"window:set_title", "window:set_fullscreen", "window:set_decorations", "fs:chmod"}) {
    json answer = prompter.call(refused, {{"title", "x"}, {"value", true}});
    EXPECT_EQ(answer["ok"], false);
    EXPECT_EQ(answer["error"], std::string(refused) + " not allowed");
  }
  // A second window with the same label fails, with the notice its creator listens for.
  launcher.send({{"id", 0}, {"cmd", "event:listen"}, {"args", {{"event", "window://creation-failed"}}}});
  launcher.receive();
  json again = launcher.call("webview:create", {{"label", "prompter"}});
  EXPECT_EQ(again["ok"], false);
  json failed = launcher.receive();
  EXPECT_EQ(failed["event"], "window://creation-failed");
  EXPECT_EQ(failed["payload"]["label"], "prompter");
}

TEST(FrameworkCommands, EventsReachEveryListeningWindowAndNoOther) {
  auto app = test::RunningApp::program();
  test::WsClient border(app->port(), "recborder", app->secret());
  test::WsClient main(app->port(), "main", app->secret());
  test::WsClient quiet(app->port(), "prompter", app->secret());
  test::WsClient launcher(app->port(), "launcher", app->secret());
  for (auto* page : {&border, &main}) {
    ASSERT_EQ(page->call("event:listen", {{"event", "pelko://paused"}})["ok"], true);
  }
  ASSERT_EQ(launcher.call("event:emit", {{"event", "pelko://paused"}, {"payload", true}})["ok"], true);
  for (auto* page : {&border, &main}) {
    json message = page->receive();
    EXPECT_EQ(message["event"], "pelko://paused");
    EXPECT_EQ(message["payload"], true);
  }
  // The quiet window hears nothing: its next message is the answer to its own call.
  EXPECT_EQ(quiet.call("window:label")["value"], "prompter");
  // After unlisten, the border no longer hears it; main still does.
  ASSERT_EQ(border.call("event:unlisten", {{"event", "pelko://paused"}})["ok"], true);
  ASSERT_EQ(launcher.call("event:emit", {{"event", "pelko://paused"}, {"payload", false}})["ok"], true);
  EXPECT_EQ(main.receive()["payload"], false);
  EXPECT_EQ(border.call("window:label")["value"], "recborder");
}

TEST(FrameworkCommands, APageShapesItsWindowAndIsToldWhenCompositingChanges) {
  auto app = test::RunningApp::program();
  test::WsClient page(app->port(), "launcher", app->secret());
  json ring = json::array({{{"x", 0}, {"y", 0}, {"width", 448}, {"height", 2}},
                           {{"x", 10.5}, {"y", 4}, {"width", 60}, {"height", 60}, {"round", true}}});
  ASSERT_EQ(page.call("window:set_shape", {{"shape", ring}})["ok"], true);
  json kept = page.call("headless:window_shape", {{"label", "launcher"}})["value"];
  ASSERT_EQ(kept.size(), 2u) << kept.dump();
  EXPECT_EQ(kept[0]["round"], false);
  EXPECT_EQ(kept[1]["x"], 10.5);
  EXPECT_EQ(kept[1]["round"], true);
  ASSERT_EQ(page.call("window:set_shape", {{"shape", nullptr}})["ok"], true);
  EXPECT_EQ(page.call("headless:window_shape", {{"label", "launcher"}})["value"], nullptr);

  // A bad shape is refused and the window keeps the one it had.
  struct Bad {
    json shape;
    const char* why;
  };
  for (const Bad& bad : std::vector<Bad>{
           {json::array(), "a shape needs at least one piece"},
           {json::array({{{"x", 0}, {"y", 0}, {"width", -1}, {"height", 2}}}), "width and height are 0 or more"},
           {json::array({{{"x", 0}, {"y", 0}, {"width", 1}}}), "{x, y, width, height, round}"},
           {json::array({{{"x", "0"}, {"y", 0}, {"width", 1}, {"height", 1}}}), "piece x"},
           {json::array({{{"x", 0}, {"y", 0}, {"width", 1}, {"height", 1}, {"round", 1}}}), "round must be a boolean"},
           {json::array({json::array({0, 0, 1, 1})}), "{x, y, width, height, round}"},
           {json(std::vector<json>(4097, {{"x", 0}, {"y", 0}, {"width", 1}, {"height", 1}})), "at most 4096"},
           {json("ring"), "null or a list"},
       }) {
    json answer = page.call("window:set_shape", {{"shape", bad.shape}});
    EXPECT_EQ(answer["ok"], false) << bad.why;
    EXPECT_NE(answer.value("error", "").find(bad.why), std::string::npos) << answer.dump();
  }
  EXPECT_EQ(page.call("window:set_shape", {{"label", "nowhere"}, {"shape", nullptr}})["error"],
            "window 'nowhere' not found");
  EXPECT_EQ(page.call("headless:window_shape", {{"label", "launcher"}})["value"], nullptr);

  EXPECT_EQ(page.call("desktop:compositing")["value"], true);
  ASSERT_EQ(page.call("event:listen", {{"event", "desktop://compositing"}})["ok"], true);
  ASSERT_EQ(page.call("headless:set_compositing", {{"active", false}})["ok"], true);
  json notice = page.receive();
  EXPECT_EQ(notice["event"], "desktop://compositing");
  EXPECT_EQ(notice["payload"]["active"], false);
  EXPECT_EQ(page.call("desktop:compositing")["value"], false);
}

}  // namespace
}  // namespace pelko
