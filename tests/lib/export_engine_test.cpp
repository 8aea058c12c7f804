// The export engine as the program drives it, with a fake engine behind the process launcher:
// what the engine is started with, what it is told over its pipe, the job its page gets, and
// every way a run ends as the studio hears it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "lib/export_engine.h"
#include "support/running_app.h"
#include "support/scratch.h"
#include "support/ws_client.h"

namespace pelko {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Answers DevTools calls as a browser would; `die` ends it as a kill would.
class FakeEngine final : public ChildProcess {
 public:
  explicit FakeEngine(std::string navigate_error = "") : navigate_error_(std::move(navigate_error)) {}

  int process_id() const override { return 4242; }

  Status send(std::string_view bytes) override {
    std::lock_guard lock(mutex_);
    if (ended_) return fail("Broken pipe (os error 32)");
    pending_ += bytes;
    std::size_t end;
    while ((end = pending_.find('\0')) != std::string::npos) {
      json call = json::parse(pending_.substr(0, end));
      pending_.erase(0, end + 1);
      calls_.push_back(call);
      json result = json::object();
      std::string method = call["method"];
      if (method == "Target.createTarget") result = {{"targetId", "T1"}};
      if (method == "Target.attachToTarget") result = {{"sessionId", "S1"}};
      if (method == "Page.navigate") {
        result = {{"frameId", "F1"}};
        if (!navigate_error_.empty()) result["errorText"] = navigate_error_;
      }
      out_.push_back(json{{"id", call["id"]}, {"result", result}}.dump() + std::string(1, '\0'));
      // Events come between answers; they must not confuse the reader.
      out_.push_back(json{{"method", "Target.targetCreated"}, {"params", json::object()}}.dump() +
                     std::string(1, '\0'));
    }
    changed_.notify_all();
    return {};
  }

  Result<std::string> receive() override {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return ended_ || !out_.empty(); });
    if (out_.empty()) return std::string();
    std::string bytes = std::move(out_.front());
    out_.pop_front();
    return bytes;
  }

  std::string last_error_line() override { return ""; }

  std::string stop(int) override {
    std::lock_guard lock(mutex_);
    ended_ = true;
    ++stops_;
    changed_.notify_all();
    return how_;
  }

  void die(std::string how) {
    std::lock_guard lock(mutex_);
    how_ = std::move(how);
    ended_ = true;
    changed_.notify_all();
  }

  std::vector<json> calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  // The run token the page was given in its runtime script.
  std::string run_token() {
    for (const auto& call : calls()) {
      if (call["method"] != "Page.addScriptToEvaluateOnNewDocument") continue;
      std::string script = call["params"]["source"];
      auto open = script.find('{');
      auto close = script.rfind('}');
      return json::parse(script.substr(open, close - open + 1)).value("run", "");
    }
    return "";
  }
  bool navigated() {
    for (const auto& call : calls()) {
      if (call["method"] == "Page.navigate") return true;
    }
    return false;
  }
  int stops() {
    std::lock_guard lock(mutex_);
    return stops_;
  }

 private:
  std::string navigate_error_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string pending_;
  std::deque<std::string> out_;
  std::vector<json> calls_;
  bool ended_ = false;
  int stops_ = 0;
  std::string how_ = "signal 15";
};

template <class Check>
bool eventually(Check check) {
  for (int i = 0; i < 400; ++i) {
    if (check()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return check();
}

class ExportEngine : public ::testing::Test {
 protected:
  // The program with `engine` as what the launcher starts (none: no engine is found).
  void start_program(std::shared_ptr<FakeEngine> engine, std::optional<std::string> launch_error = std::nullopt,
                     std::function<void(ExportEngineState&)> tune = {}) {
    studio_.reset();
    app_.reset();
    app_ = test::RunningApp::program();
    app_->on_loop([&](App& app) {
      auto* state = app.states().try_get<ExportEngineState>();
      ASSERT_NE(state, nullptr);
      state->start_timeout_ms = 2000;
      state->error_log = [] { return std::nullopt; };
      state->find_engine = [engine]() -> std::optional<fs::path> {
        if (!engine) return std::nullopt;
        return fs::path("/usr/bin/fake-engine");
      };
      state->launch = [this, engine, launch_error](const ChildSpec& spec) -> Result<std::unique_ptr<ChildProcess>> {
        spec_ = spec;
        if (launch_error) return fail(*launch_error);
        // The fake lives on in the test; the program owns a forwarder to it.
        return std::unique_ptr<ChildProcess>(std::make_unique<Forward>(engine));
      };
      if (tune) tune(*state);
    });
    studio_.emplace(app_->port(), "main", app_->secret());
    ASSERT_EQ(studio_->call("event:listen", {{"event", kExportEngineEnded}})["ok"], true);
  }

  json start(const json& job) { return studio_->call("export_engine_start", {{"job", job}}); }

  // The engine's page, with the token its runtime holds.
  std::unique_ptr<test::WsClient> engine_page(FakeEngine& engine) {
    EXPECT_TRUE(eventually([&] { return engine.navigated(); }));
    auto page = std::make_unique<test::WsClient>(app_->port(), "export", app_->secret());
    page->present_run(engine.run_token());
    return page;
  }

  // The stop threads held, or only those still stopping their engine.
  std::size_t stopping_threads(bool unfinished_only = false) {
    std::size_t count = 0;
    app_->on_loop([&](App& app) {
      auto* state = app.states().try_get<ExportEngineState>();
      std::lock_guard lock(state->mutex);
      for (const auto& stopping : state->stopping) count += !unfinished_only || !*stopping.done;
    });
    return count;
  }

  // The next event the studio hears.
  json ended(std::chrono::milliseconds within = 5s) {
    for (;;) {
      auto got = studio_->receive_within(within);
      if (!got.message) return json();
      if (got.message->value("event", "") == kExportEngineEnded) return (*got.message)["payload"];
    }
  }

  fs::path profile() const {
    for (const auto& argument : spec_.arguments) {
      if (argument.starts_with("--user-data-dir=")) return argument.substr(16);
    }
    return {};
  }

  struct Forward final : ChildProcess {
    explicit Forward(std::shared_ptr<FakeEngine> to) : to(std::move(to)) {}
    int process_id() const override { return to->process_id(); }
    Status send(std::string_view bytes) override { return to->send(bytes); }
    Result<std::string> receive() override { return to->receive(); }
    std::string stop(int grace_ms) override { return to->stop(grace_ms); }
    std::string last_error_line() override { return to->last_error_line(); }
    std::shared_ptr<FakeEngine> to;
  };

  std::unique_ptr<test::RunningApp> app_;
  std::optional<test::WsClient> studio_;
  ChildSpec spec_;
};

const json kJob = {{"path", "/home/u/out.mp4"}, {"projectText", "{\"version\":2}"}, {"choice", {{"fps", 30}}}};

TEST_F(ExportEngine, TheEngineGetsTheSecretOnlyOverItsPipeAndItsPageTheJob) {
  auto engine = std::make_shared<FakeEngine>();
  start_program(engine);
  ASSERT_EQ(start(kJob)["ok"], true);
  ASSERT_TRUE(eventually([&] { return engine->navigated(); }));

  const std::string& secret = app_->secret();
  std::string origin = "http://127.0.0.1:" + std::to_string(app_->port());
  EXPECT_EQ(spec_.program, "/usr/bin/fake-engine");
  for (const char* flag :
       {"--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
        "--disable-component-update", "--disable-sync", "--disable-quic", "--remote-debugging-pipe"}) {
    EXPECT_NE(std::find(spec_.arguments.begin(), spec_.arguments.end(), flag), spec_.arguments.end()) << flag;
  }
  bool sandbox_off = std::find(spec_.arguments.begin(), spec_.arguments.end(), "--no-sandbox") != spec_.arguments.end();
  EXPECT_EQ(sandbox_off, geteuid() == 0) << "the sandbox is turned off only as root";
  for (const auto& argument : spec_.arguments) EXPECT_EQ(argument.find(secret), std::string::npos) << argument;
  struct stat info;
  ASSERT_EQ(stat(profile().c_str(), &info), 0) << profile();
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  auto calls = engine->calls();
  std::vector<std::string> methods;
  for (const auto& call : calls) methods.push_back(call["method"]);
  EXPECT_EQ(methods,
            (std::vector<std::string>{"Storage.setCookies", "Target.createTarget", "Target.attachToTarget",
                                      "Page.enable", "Page.addScriptToEvaluateOnNewDocument", "Page.navigate"}));
  const json& cookie = calls[0]["params"]["cookies"][0];
  EXPECT_EQ(cookie["value"], secret);
  EXPECT_EQ(cookie["httpOnly"], true);
  EXPECT_EQ(cookie["sameSite"], "Strict");
  EXPECT_EQ(calls[4]["sessionId"], "S1");
  std::string script = calls[4]["params"]["source"];
  std::string token = engine->run_token();
  EXPECT_EQ(token.size(), 64u) << script;
  EXPECT_NE(token, secret);
  EXPECT_NE(script.find(json{{"label", "export"}, {"origin", origin}, {"run", token}}.dump()), std::string::npos)
      << script;
  for (const auto& argument : spec_.arguments) EXPECT_EQ(argument.find(token), std::string::npos) << argument;
  EXPECT_EQ(calls[5]["params"]["url"], origin + "/index.html");
  for (std::size_t i = 1; i < calls.size(); ++i) EXPECT_EQ(calls[i].dump().find(secret), std::string::npos);

  auto owned_page = engine_page(*engine);
  test::WsClient& page = *owned_page;
  EXPECT_EQ(studio_->call("export_engine_job")["error"], "export_engine_job not allowed");
  json job = page.call("export_engine_job");
  ASSERT_EQ(job["ok"], true) << job.dump();
  EXPECT_EQ(job["value"], kJob);
  EXPECT_EQ(start(kJob)["error"], "an export is already running");

  ASSERT_EQ(page.call("export_engine_finish", {{"result", {{"frames", 90}}}})["ok"], true);
  EXPECT_EQ(ended(), (json{{"ok", true}, {"result", {{"frames", 90}}}}));
  EXPECT_TRUE(eventually([&] { return engine->stops() > 0 && !fs::exists(profile()); }))
      << "the engine is not stopped or its profile stays";
  EXPECT_EQ(page.call("export_engine_job")["error"], "no export is running");
}

// Every end of a run reaches the studio once, and leaves neither the part nor the profile.
TEST_F(ExportEngine, ARunEndsAsTheStudioHearsItAndLeavesNothing) {
  struct Case {
    const char* name;
    std::function<void(FakeEngine&, test::WsClient& page, test::WsClient& studio)> end;
    json expected;
  };
  const Case cases[] = {
      {"killed midway",
       [](FakeEngine& engine, test::WsClient&, test::WsClient&) { engine.die("signal 9"); },
       {{"ok", false},
        {"started", true},
        {"error", "The export engine stopped (signal 9) before the export was done."}}},
      {"cancelled by the studio",
       [](FakeEngine&, test::WsClient&, test::WsClient& studio) {
         ASSERT_EQ(studio.call("export_engine_cancel")["ok"], true);
       },
       {{"ok", false}, {"started", true}, {"error", "cancelled"}}},
      {"failed in its page",
       [](FakeEngine&, test::WsClient& page, test::WsClient&) {
         ASSERT_EQ(
             page.call("export_engine_finish", {{"error", "No supported H.264 encoder configuration found."}})["ok"],
             true);
       },
       {{"ok", false}, {"started", true}, {"error", "No supported H.264 encoder configuration found."}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchFolder folder("pelko-engine-run");
    fs::path file = folder / "out.mp4";
    auto engine = std::make_shared<FakeEngine>();
    start_program(engine);
    ASSERT_EQ(start(kJob)["ok"], true);
    auto owned_page = engine_page(*engine);
    test::WsClient& page = *owned_page;
    ASSERT_EQ(page.call("export_begin", {{"path", file.string()}})["ok"], true);
    page.send_raw({{"id", 900}, {"cmd", "export_chunk"}, {"run", engine->run_token()}}, std::string(1000, 'x'));
    ASSERT_EQ(page.receive()["ok"], true);
    c.end(*engine, page, *studio_);
    EXPECT_EQ(ended(), c.expected);
    EXPECT_TRUE(eventually([&] { return fs::is_empty(folder.path()); })) << "the part stays";
    EXPECT_TRUE(eventually([&] { return !fs::exists(profile()); })) << "the profile stays";
    studio_.reset();
    app_.reset();
  }
}

TEST_F(ExportEngine, WithoutAnEngineThatStartsTheStudioIsToldSo) {
  start_program(nullptr);
  EXPECT_EQ(start(kJob)["error"], "no export engine");

  start_program(std::make_shared<FakeEngine>(), "No such file or directory (os error 2)");
  EXPECT_EQ(start(kJob)["error"], "No such file or directory (os error 2)");
  EXPECT_FALSE(fs::exists(profile())) << "a profile is left by an engine that never started";

  auto engine = std::make_shared<FakeEngine>("net::ERR_CONNECTION_REFUSED");
  start_program(engine);
  ASSERT_EQ(start(kJob)["ok"], true);
  json outcome = ended();
  EXPECT_EQ(outcome["started"], false) << outcome.dump();
  EXPECT_EQ(outcome["error"],
            "The export engine did not start: the page did not load: \"net::ERR_CONNECTION_REFUSED\"");
  EXPECT_TRUE(eventually([&] { return engine->stops() > 0 && !fs::exists(profile()); }));
}

// The label is the page's own claim: only the run's token lets a page act for the engine.
TEST_F(ExportEngine, ASecondSocketLabelledExportCanNeitherReadTheJobNorEndTheRun) {
  test::ScratchFolder folder("pelko-engine-token");
  auto engine = std::make_shared<FakeEngine>();
  start_program(engine);
  ASSERT_EQ(start(kJob)["ok"], true);
  auto owned_page = engine_page(*engine);
  test::WsClient& page = *owned_page;
  struct Intruder {
    const char* name;
    std::string token;
  };
  const Intruder intruders[] = {
      {"no token", ""}, {"a wrong token", std::string(64, 'a')}, {"the secret", app_->secret()}};
  for (const auto& intruder : intruders) {
    SCOPED_TRACE(intruder.name);
    test::WsClient other(app_->port(), "export", app_->secret());
    if (!intruder.token.empty()) other.present_run(intruder.token);
    for (const char* command : {"export_engine_job", "export_engine_progress", "export_engine_finish",
                                "export_engine_cancel", "export_begin", "export_end"}) {
      json args = {{"path", (folder / "stolen.mp4").string()}, {"error", "stolen"}, {"progress", 1}};
      EXPECT_EQ(other.call(command, args)["error"], std::string(command) + " not allowed");
    }
  }
  EXPECT_FALSE(fs::exists(folder / "stolen.mp4"));
  ASSERT_EQ(page.call("export_engine_job")["ok"], true) << "the run was ended by another socket";
  ASSERT_EQ(page.call("export_engine_finish", {{"result", {{"frames", 3}}}})["ok"], true);
  EXPECT_EQ(ended(), (json{{"ok", true}, {"result", {{"frames", 3}}}}));
}

// A page that never asks for its job, or stops reporting, ends the run with an error within its
// deadline, measured on the clock; one that keeps reporting runs on past it.
TEST_F(ExportEngine, APageThatGoesSilentEndsTheRunWithinItsDeadline) {
  static constexpr auto kDeadline = 400ms;
  struct Case {
    const char* name;
    std::function<void(test::WsClient& page)> act;
    std::string error;
  };
  const Case cases[] = {
      {"never reads its job", [](test::WsClient&) {}, "The export engine did not ask for its job within 400 ms."},
      {"never reports after its job",
       [](test::WsClient& page) { ASSERT_EQ(page.call("export_engine_job")["ok"], true); },
       "The export engine stopped reporting progress: nothing for 400 ms."},
      {"stops reporting",
       [](test::WsClient& page) {
         ASSERT_EQ(page.call("export_engine_job")["ok"], true);
         // Reports that come in time keep it going, well past one deadline.
         for (int i = 0; i < 6; ++i) {
           ASSERT_EQ(page.call("export_engine_progress", {{"progress", i / 10.0}, {"stage", "Rendering"}})["ok"], true);
           std::this_thread::sleep_for(kDeadline / 4);
         }
       },
       "The export engine stopped reporting progress: nothing for 400 ms."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto engine = std::make_shared<FakeEngine>();
    start_program(engine, std::nullopt, [&](ExportEngineState& state) {
      state.job_deadline = state.first_progress_deadline = state.progress_deadline = kDeadline;
    });
    ASSERT_EQ(studio_->call("event:listen", {{"event", kExportEngineProgress}})["ok"], true);
    ASSERT_EQ(start(kJob)["ok"], true);
    auto owned_page = engine_page(*engine);
    test::WsClient& page = *owned_page;
    c.act(page);
    auto silent_since = std::chrono::steady_clock::now();
    json outcome = ended(10s);
    auto waited = std::chrono::steady_clock::now() - silent_since;
    EXPECT_EQ(outcome, (json{{"ok", false}, {"started", true}, {"error", c.error}}));
    EXPECT_LT(waited, kDeadline + 3s) << "the run hung past its deadline";
    EXPECT_TRUE(eventually([&] { return engine->stops() > 0 && !fs::exists(profile()); }));
  }
}

// Progress goes through the program, which passes it on to the studio.
TEST_F(ExportEngine, TheStudioHearsTheProgressThePageReports) {
  auto engine = std::make_shared<FakeEngine>();
  start_program(engine);
  ASSERT_EQ(studio_->call("event:listen", {{"event", kExportEngineProgress}})["ok"], true);
  ASSERT_EQ(start(kJob)["ok"], true);
  auto owned_page = engine_page(*engine);
  test::WsClient& page = *owned_page;
  ASSERT_EQ(page.call("export_engine_progress", {{"progress", 0.5}, {"stage", "Rendering"}})["ok"], true);
  json heard;
  for (int i = 0; i < 5 && heard.is_null(); ++i) {
    auto got = studio_->receive_within(5s);
    if (got.message && got.message->value("event", "") == kExportEngineProgress) heard = (*got.message)["payload"];
  }
  EXPECT_EQ(heard, (json{{"progress", 0.5}, {"stage", "Rendering"}}));
  ASSERT_EQ(studio_->call("export_engine_cancel")["ok"], true);
}

// Run after run, the threads that stopped ended engines are joined and dropped.
TEST_F(ExportEngine, StopThreadsDoNotPileUp) {
  start_program(std::make_shared<FakeEngine>(), std::nullopt, [this](ExportEngineState& state) {
    state.launch = [this](const ChildSpec& spec) -> Result<std::unique_ptr<ChildProcess>> {
      spec_ = spec;
      return std::unique_ptr<ChildProcess>(std::make_unique<FakeEngine>());
    };
  });
  for (int run = 0; run < 5; ++run) {
    ASSERT_EQ(start(kJob)["ok"], true);
    ASSERT_EQ(studio_->call("export_engine_cancel")["ok"], true);
    ASSERT_EQ(ended()["error"], "cancelled");
    ASSERT_TRUE(eventually([&] { return !fs::exists(profile()); }));
    // Its profile goes before its thread is done: the next run's end must find it done to drop it.
    ASSERT_TRUE(eventually([&] { return stopping_threads(true) == 0; }));
  }
  // Each run's end dropped the threads before it: only the last run's is held.
  EXPECT_EQ(stopping_threads(), 1u);
}

// A real program that fails at once: its standard error is kept in the log, and the studio hears
// its last line.
TEST_F(ExportEngine, AFailedStartQuotesTheEnginesLastLine) {
  test::ScratchFolder folder("pelko-engine-log");
  fs::path program = folder / "engine";
  std::ofstream(program) << "#!/bin/sh\necho 'starting up' >&2\necho 'Missing X server or $DISPLAY' >&2\nexit 1\n";
  fs::permissions(program, fs::perms::owner_all);
  fs::path log = folder / "export-engine.log";
  start_program(nullptr, std::nullopt, [&](ExportEngineState& state) {
    state.find_engine = [program]() -> std::optional<fs::path> { return program; };
    state.launch = start_child_process;
    state.error_log = [log]() -> std::optional<fs::path> { return log; };
  });
  ASSERT_EQ(start(kJob)["ok"], true);
  json outcome = ended(10s);
  EXPECT_EQ(outcome["started"], false) << outcome.dump();
  std::string error = outcome.value("error", "");
  EXPECT_TRUE(error.starts_with("The export engine did not start: ")) << error;
  EXPECT_TRUE(error.ends_with("The engine's last words: Missing X server or $DISPLAY")) << error;
  std::ifstream in(log);
  std::string logged(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(logged, "starting up\nMissing X server or $DISPLAY\n");
}

// The profile folders of runs whose program is gone are swept; a live program's, another name's
// and another user's never.
TEST(ExportEngineProfiles, TheNextStartSweepsTheProfilesOfDeadRuns) {
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  fs::path base = fs::temp_directory_path();
  const fs::path dead = base / ("pelko-engine-" + std::to_string(gone) + "-a1B2c3");
  const fs::path live = base / ("pelko-engine-" + std::to_string(getppid()) + "-a1B2c3");
  const fs::path other = base / ("pelko-engine-" + std::to_string(gone) + "-a1B2c3.keep");
  for (const auto& path : {dead, live, other}) {
    fs::create_directories(path / "Default");
    std::ofstream(path / "Default" / "Cookies") << "x";
  }
  remove_abandoned_engine_profiles();
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(live / "Default" / "Cookies"));
  EXPECT_TRUE(fs::exists(other / "Default" / "Cookies"));
  fs::remove_all(live);
  fs::remove_all(other);
}

}  // namespace
}  // namespace pelko
