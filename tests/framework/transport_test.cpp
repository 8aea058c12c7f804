#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

#include "framework/ipc/invocation.h"
#include "support/running_app.h"
#include "support/ws_client.h"

namespace pelko {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Interval {
  Clock::time_point start, end;
  std::thread::id thread;
};

// Commands shaped like the program's: the same argument names and types.
struct Probe {
  std::atomic<int> runs{0};
  std::mutex mutex;
  std::vector<Interval> intervals;

  CommandTable table() {
    CommandTable t;
    t.add("read_mouse_data", [this](App&, const Invocation& call) -> Result<json> {
      auto id = arg<std::string>(call, "id");
      if (!id) return fail(id.error());
      ++runs;
      return json(*id);
    });
    t.add("write_recording_text", [this](App&, const Invocation& call) -> Result<json> {
      auto name = arg<std::string>(call, "name");
      if (!name) return fail(name.error());
      auto content = arg<std::string>(call, "content");
      if (!content) return fail(content.error());
      ++runs;
      return nullptr;
    });
    t.add("window_thumbnail", [this](App&, const Invocation& call) -> Result<json> {
      auto hwnd = arg<std::int64_t>(call, "hwnd");
      if (!hwnd) return fail(hwnd.error());
      auto max_w = arg<std::int32_t>(call, "maxW");
      if (!max_w) return fail(max_w.error());
      ++runs;
      return json{{"hwnd", *hwnd}, {"maxW", *max_w}};
    });
    t.add("is_recording", [this](App&, const Invocation&) -> Result<json> {
      ++runs;
      return false;
    });
    t.add("export_chunk", [this](App&, const Invocation& call) -> Result<json> {
      if (!call.has_raw_body()) return fail("expected raw body");
      ++runs;
      return json(std::get<std::string>(call.body).size());
    });
    t.add("sleep", [this](App&, const Invocation& call) -> Result<json> {
      Interval interval{Clock::now(), {}, std::this_thread::get_id()};
      std::this_thread::sleep_for(60ms);
      interval.end = Clock::now();
      std::lock_guard lock(mutex);
      intervals.push_back(interval);
      return json(call.window_label);
    });
    return t;
  }
};

class Transport : public ::testing::Test {
 protected:
  Probe probe;
  test::RunningApp app{probe.table()};
};

struct DispatchCase {
  const char* name;
  std::string command;
  json args;
  bool ok;
  std::vector<std::string> error_mentions;  // each must appear in the rejection
  json value = nullptr;
};

TEST_F(Transport, DispatchFollowsTheArgumentRules) {
  const std::vector<DispatchCase> cases = {
      {"letter case", "Read_mouse_data", {{"id", "a"}}, false, {"not found", "Read_mouse_data"}},
      {"trailing space", "read_mouse_data ", {{"id", "a"}}, false, {"not found", "read_mouse_data "}},
      {"missing id", "read_mouse_data", json::object(), false, {"missing", "read_mouse_data", "id"}},
      {"integer for a string",
       "read_mouse_data",
       {{"id", 5}},
       false,
       {"invalid args", "`id`", "read_mouse_data", "integer", "expected a string"}},
      {"null is a failure", "read_mouse_data", {{"id", nullptr}}, false, {"invalid args", "`id`", "null"}},
      {"first missing key only", "write_recording_text", json::object(), false, {"missing", "key name"}},
      {"fraction never truncated",
       "window_thumbnail",
       {{"hwnd", 1}, {"maxW", 1.5}},
       false,
       {"invalid args", "`maxW`", "window_thumbnail", "1.5"}},
      {"out of 32-bit range",
       "window_thumbnail",
       {{"hwnd", 1}, {"maxW", 5000000000LL}},
       false,
       {"invalid args", "`maxW`", "5000000000"}},
      {"out of 64-bit range",
       "window_thumbnail",
       {{"hwnd", 9223372036854775808ULL}, {"maxW", 1}},
       false,
       {"invalid args", "`hwnd`"}},
      {"64-bit extremes",
       "window_thumbnail",
       {{"hwnd", INT64_MIN}, {"maxW", INT32_MAX}},
       true,
       {},
       {{"hwnd", INT64_MIN}, {"maxW", INT32_MAX}}},
      {"extra keys ignored", "read_mouse_data", {{"id", "rec-1"}, {"other", 3}}, true, {}, "rec-1"},
      {"no arguments, empty object", "is_recording", json::object(), true, {}, false},
      {"no arguments, any object", "is_recording", {{"x", 1}}, true, {}, false},
  };
  test::WsClient page(app.port(), "main", app.secret());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json answer = page.call(c.command, c.args);
    ASSERT_EQ(answer["ok"], c.ok) << answer.dump();
    if (c.ok) {
      EXPECT_EQ(answer["value"], c.value);
      continue;
    }
    std::string error = answer["error"];
    for (const auto& mention : c.error_mentions) EXPECT_NE(error.find(mention), std::string::npos) << error;
  }
  // A missing argument object counts as an empty one.
  page.send({{"id", 99}, {"cmd", "is_recording"}});
  EXPECT_EQ(page.receive()["value"], false);
}

TEST_F(Transport, RawBodiesReachOnlyTheRawCommand) {
  test::WsClient page(app.port(), "main", app.secret());
  std::string bytes(1 << 20, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  page.send_raw({{"id", 1}, {"cmd", "export_chunk"}}, bytes);
  json answer = page.receive();
  EXPECT_EQ(answer["ok"], true);
  EXPECT_EQ(answer["value"], bytes.size());

  int before = probe.runs;
  page.send_raw({{"id", 2}, {"cmd", "read_mouse_data"}}, "abc");
  answer = page.receive();
  EXPECT_EQ(answer["ok"], false);
  std::string error = answer["error"];
  EXPECT_NE(error.find("read_mouse_data"), std::string::npos);
  EXPECT_NE(error.find("bytes payload"), std::string::npos);
  EXPECT_EQ(probe.runs, before);
}

TEST_F(Transport, CommandsRunOneAtATimeOnTheLoopAndAnswerTheirOwnSocket) {
  std::vector<std::string> labels = {"launcher", "main", "recborder"};
  std::vector<std::vector<std::string>> answers(labels.size());
  std::vector<std::thread> pages;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    pages.emplace_back([&, i] {
      test::WsClient page(app.port(), labels[i], app.secret());
      for (int n = 0; n < 3; ++n) answers[i].push_back(page.call("sleep")["value"]);
    });
  }
  for (auto& t : pages) t.join();
  for (std::size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(answers[i], std::vector<std::string>(3, labels[i]));
  }
  auto intervals = probe.intervals;
  ASSERT_EQ(intervals.size(), 9u);
  std::sort(intervals.begin(), intervals.end(), [](auto& a, auto& b) { return a.start < b.start; });
  for (std::size_t i = 1; i < intervals.size(); ++i) {
    EXPECT_GE(intervals[i].start, intervals[i - 1].end) << "commands overlapped";
    EXPECT_EQ(intervals[i].thread, intervals[0].thread);
  }
}

TEST_F(Transport, AnswersMayComeInAnyOrderAndMatchTheirIds) {
  test::WsClient page(app.port(), "main", app.secret());
  page.send({{"id", "b"}, {"cmd", "read_mouse_data"}, {"args", {{"id", "second"}}}});
  page.send({{"id", 7}, {"cmd", "read_mouse_data"}, {"args", {{"id", "first"}}}});
  std::map<std::string, std::string> by_id;
  for (int i = 0; i < 2; ++i) {
    json answer = page.receive();
    by_id[answer["id"].dump()] = answer["value"];
  }
  EXPECT_EQ(by_id["\"b\""], "second");
  EXPECT_EQ(by_id["7"], "first");
}

struct Refusal {
  const char* name;
  std::optional<std::string> secret;  // nullopt: none sent; "*": the right one
  std::string host;                   // empty: the server's own
  std::string origin;                 // empty: none sent; "*": the server's own
};

TEST_F(Transport, HandshakesWithoutTheSecretOrFromElsewhereAreRefused) {
  std::string own_origin = "http://127.0.0.1:" + std::to_string(app.port());
  const std::vector<Refusal> refusals = {
      {"no secret", std::nullopt, "", ""},
      {"wrong secret", std::string(64, '0'), "", ""},
      {"secret prefix", "*prefix", "", ""},
      {"foreign host", "*", "evil.example:" + std::to_string(app.port()), ""},
      {"localhost by name", "*", "localhost:" + std::to_string(app.port()), ""},
      {"foreign origin", "*", "", "http://evil.example"},
      {"other port origin", "*", "", "http://127.0.0.1:1"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.name);
    std::optional<std::string> secret = r.secret;
    if (secret == "*") secret = app.secret();
    if (secret == "*prefix") secret = app.secret().substr(0, 32);
    EXPECT_THROW(test::WsClient(app.port(), "main", secret, r.host, r.origin), boost::system::system_error);
  }
  // The same handshake with the secret and our own origin goes through.
  test::WsClient page(app.port(), "main", app.secret(), "", own_origin);
  EXPECT_EQ(page.call("is_recording")["ok"], true);
  EXPECT_EQ(probe.runs, 1);
}

TEST_F(Transport, SecretTravelsAsACookieToo) {
  test::HttpReply refused = test::http_get(app.port(), "/ipc");
  EXPECT_EQ(refused.status, 403);
  // The page's socket carries the cookie the shell set, not the header.
  test::asio::io_context io;
  test::websocket::stream<test::beast::tcp_stream> ws(io);
  ws.next_layer().connect(test::tcp::endpoint(test::asio::ip::make_address("127.0.0.1"), app.port()));
  ws.set_option(test::websocket::stream_base::decorator([&](test::websocket::request_type& request) {
    request.set(test::http::field::cookie, "other=1; pelko_token=" + app.secret() + "; more=2");
  }));
  EXPECT_NO_THROW(ws.handshake("127.0.0.1:" + std::to_string(app.port()), "/ipc?label=main"));
}

TEST_F(Transport, ListensOnLoopbackOnly) {
  std::ifstream tcp("/proc/net/tcp");
  std::string line;
  char port_hex[8];
  std::snprintf(port_hex, sizeof port_hex, "%04X", app.port());
  bool found = false;
  while (std::getline(tcp, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    if (state != "0A" || local.substr(local.find(':') + 1) != port_hex) continue;  // 0A: listening
    found = true;
    EXPECT_EQ(local.substr(0, local.find(':')), "0100007F") << "listening beyond 127.0.0.1";
  }
  EXPECT_TRUE(found);
}

// A plugin whose worker keeps sending to the asking page until the plugin is destroyed, as a
// download's progress does.
class ChattyPlugin : public Plugin {
 public:
  ~ChattyPlugin() override {
    stopping_ = true;
    if (worker_.joinable()) worker_.join();
  }
  std::string_view name() const override { return "chatty"; }
  Status start(App&) override { return {}; }
  bool handle(App&, Invocation& call) override {
    if (call.command != "chatty:talk") return false;
    worker_ = std::thread([this, call] {
      call.answer(json(nullptr));
      while (!stopping_) call.notify("chatty://word", json(1));
    });
    return true;
  }

 private:
  std::atomic<bool> stopping_{false};
  std::thread worker_;
};

TEST(PluginLifetime, AWorkerStillSendingWhenTheAppClosesFindsItsSocketAlive) {
  // The worker sends while the app is torn down; the server must outlive it, or its sends land
  // in a freed event loop.
  for (int run = 0; run < 20; ++run) {
    auto app = std::make_unique<test::RunningApp>(
        CommandTable{}, [](AppContext& context) { context.permissions.granted.push_back("chatty:talk"); }, false,
        [](Builder& builder) { builder.plugin(std::make_unique<ChattyPlugin>()); });
    test::WsClient page(app->port(), "main", app->secret());
    ASSERT_EQ(page.call("chatty:talk")["ok"], true);
    app.reset();
  }
}

}  // namespace
}  // namespace pelko
