// The dialog plugin as a page reaches it: "dialog:open" and "dialog:save" over the window's
// socket, answered on the headless shell from the queue a test fills.
#include <gtest/gtest.h>

#include "config/app_config.h"
#include "support/running_app.h"
#include "support/ws_client.h"

namespace pelko {
namespace {

json ok(const json& value) { return {{"ok", true}, {"value", value}}; }
json error(const std::string& text) { return {{"ok", false}, {"error", text}}; }

json outcome(const json& answer) {
  if (answer["ok"] == true) return ok(answer["value"]);
  return error(answer["error"]);
}

struct DialogCase {
  const char* name;
  std::vector<json> queued;  // answers queued before the call, in order
  const char* command;
  json options;
  json expected;
};

TEST(DialogPlugin, AnswersEachDialogInTheShapeItAskedFor) {
  const std::vector<DialogCase> cases = {
      {"a single open answers one path",
       {"/home/u/sky.png"},
       "dialog:open",
       {{"title", "Choose a background image"}},
       ok("/home/u/sky.png")},
      {"a multiple open answers a list",
       {json::array({"/a.mp4", "/b.png"})},
       "dialog:open",
       {{"multiple", true}},
       ok(json::array({"/a.mp4", "/b.png"}))},
      {"a multiple open with one path still answers a list",
       {"/a.mp4"},
       "dialog:open",
       {{"multiple", true}},
       ok(json::array({"/a.mp4"}))},
      {"a save answers one path",
       {"/home/u/pelko-style.json"},
       "dialog:save",
       {{"defaultPath", "pelko-style.json"}},
       ok("/home/u/pelko-style.json")},
      {"a save ignores multiple", {json::array({"/x.mp4"})}, "dialog:save", {{"multiple", true}}, ok("/x.mp4")},
      {"a cancelled open answers null", {nullptr}, "dialog:open", json::object(), ok(nullptr)},
      {"a cancelled multiple open answers null, not a list",
       {nullptr},
       "dialog:open",
       {{"multiple", true}},
       ok(nullptr)},
      {"nothing queued counts as cancelled", {}, "dialog:save", json::object(), ok(nullptr)},
      {"two paths for a single dialog are refused",
       {json::array({"/a", "/b"})},
       "dialog:open",
       json::object(),
       error("the queued answer holds 2 paths; this dialog takes one")},
      {"a title of the wrong type", {"/a"}, "dialog:open", {{"title", 5}}, error("option title must be a string")},
      {"filters that are not a list",
       {"/a"},
       "dialog:save",
       {{"filters", "json"}},
       error("option filters must be a list of {name, extensions}")},
      {"a filter without extensions",
       {"/a"},
       "dialog:open",
       {{"filters", json::array({{{"name", "Video"}}})}},
       error("option filters must be a list of {name, extensions}")},
      {"an extension that is not a string",
       {"/a"},
       "dialog:open",
       {{"filters", json::array({{{"name", "Video"}, {"extensions", json::array({"mp4", 4})}}})}},
       error("option filters must be a list of {name, extensions}")},
  };
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::RunningApp app{CommandTable{}};
    test::WsClient page(app.port(), "main", app.secret());
    for (const json& answer : c.queued) {
      ASSERT_EQ(outcome(page.call("headless:queue_dialog_answer", {{"answer", answer}})), ok(nullptr));
    }
    EXPECT_EQ(outcome(page.call(c.command, c.options)), c.expected);
  }
}

TEST(DialogPlugin, TheShellSeesTheOptionsAndTheAskingWindowAsSent) {
  test::RunningApp app{CommandTable{}};
  test::WsClient page(app.port(), "main", app.secret());
  json media = {{"name", "Media"}, {"extensions", json::array({"png", "mp4"})}};
  page.call("dialog:open", {{"title", "Choose images or video clips"},
                            {"filters", json::array({media})},
                            {"multiple", true},
                            {"extra", "ignored"}});
  page.call("dialog:save", {{"title", "Export MP4"}, {"defaultPath", "/home/u/Videos/take one.mp4"}});
  json seen = page.call("headless:dialog_requests")["value"];
  json expected = json::array({
      {{"kind", "open"},
       {"title", "Choose images or video clips"},
       {"filters", json::array({media})},
       {"defaultPath", ""},
       {"multiple", true},
       {"window", "main"}},
      {{"kind", "save"},
       {"title", "Export MP4"},
       {"filters", json::array()},
       {"defaultPath", "/home/u/Videos/take one.mp4"},
       {"multiple", false},
       {"window", "main"}},
  });
  EXPECT_EQ(seen, expected);
}

TEST(DialogPlugin, AnswersAreTakenFirstInFirstOut) {
  test::RunningApp app{CommandTable{}};
  test::WsClient page(app.port(), "main", app.secret());
  for (const char* path : {"/first", "/second"}) page.call("headless:queue_dialog_answer", {{"answer", path}});
  EXPECT_EQ(page.call("dialog:open")["value"], "/first");
  EXPECT_EQ(page.call("dialog:save")["value"], "/second");
  EXPECT_EQ(page.call("dialog:open")["value"], nullptr);
}

TEST(DialogPlugin, AQueuedAnswerMustBeNullAPathOrAListOfPaths) {
  test::RunningApp app{CommandTable{}};
  test::WsClient page(app.port(), "main", app.secret());
  for (const json& answer : {json(5), json::array({"/a", 3}), json::object()}) {
    EXPECT_EQ(outcome(page.call("headless:queue_dialog_answer", {{"answer", answer}})),
              error("answer must be null, a path or a list of paths"))
        << answer;
  }
  json missing = page.call("headless:queue_dialog_answer");
  EXPECT_EQ(missing["ok"], false);
  EXPECT_NE(missing["error"].get<std::string>().find("answer"), std::string::npos);
  // None of the refused answers reached the queue.
  EXPECT_EQ(page.call("dialog:open")["value"], nullptr);
}

TEST(DialogPlugin, DialogsNeedTheirPermissionAndTheHeadlessHooksNeverAppearInIt) {
  PermissionSet product = program_permissions();
  EXPECT_TRUE(product.allows("dialog:open"));
  EXPECT_TRUE(product.allows("dialog:save"));
  for (const std::string& granted : product.granted) EXPECT_FALSE(granted.starts_with("headless:")) << granted;

  test::RunningApp app{
      CommandTable{}, [](AppContext& context) { std::erase(context.permissions.granted, std::string("dialog:open")); }};
  test::WsClient page(app.port(), "main", app.secret());
  EXPECT_EQ(outcome(page.call("dialog:open")), error("dialog:open not allowed"));
  EXPECT_EQ(outcome(page.call("dialog:save"))["ok"], true);
  // The headless shell grants its own hooks; an unknown name in their area is still refused.
  EXPECT_EQ(outcome(page.call("headless:dialog_requests"))["ok"], true);
  EXPECT_EQ(outcome(page.call("headless:queue_answer", {{"answer", nullptr}})),
            error("headless:queue_answer not allowed"));
}

}  // namespace
}  // namespace pelko
