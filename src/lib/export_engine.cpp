#include "lib/export_engine.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>

#include "framework/app.h"
#include "framework/command_table.h"
#include "framework/ipc/server.h"
#include "lib/export_sink.h"
#include "lib/export_state.h"

namespace pelko {

namespace fs = std::filesystem;

// One engine and its export. Its DevTools messages are JSON texts, each ended by a NUL byte;
// the reader thread answers the calls waiting for them and sees the engine go when its pipe
// closes.
struct EngineRun {
  std::unique_ptr<ChildProcess> child;
  fs::path profile;
  json job;
  std::thread reader;
  std::thread starter;

  std::mutex mutex;
  std::condition_variable answered;
  std::map<int, json> answers;
  bool gone = false;
  int next_id = 1;

  // Sends one DevTools call (on the page's session when given) and waits for its answer.
  Result<json> call(const std::string& method, json params, const std::string& session, int timeout_ms) {
    int id;
    {
      std::lock_guard lock(mutex);
      id = next_id++;
    }
    json message = {{"id", id}, {"method", method}, {"params", std::move(params)}};
    if (!session.empty()) message["sessionId"] = session;
    if (auto sent = child->send(message.dump() + std::string(1, '\0')); !sent) return fail(sent.error());
    std::unique_lock lock(mutex);
    bool ready =
        answered.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return gone || answers.count(id) != 0; });
    if (!ready) return fail(method + " was not answered in time");
    auto it = answers.find(id);
    if (it == answers.end()) return fail("the engine ended");
    json answer = std::move(it->second);
    answers.erase(it);
    if (answer.contains("error")) return fail(method + ": " + answer["error"].value("message", answer["error"].dump()));
    return answer.value("result", json::object());
  }

  // Reads the engine's messages until its pipe closes; answers how the engine ended.
  std::string read_until_gone() {
    std::string pending;
    for (;;) {
      auto bytes = child->receive();
      if (!bytes || bytes->empty()) break;
      pending += *bytes;
      std::size_t end;
      while ((end = pending.find('\0')) != std::string::npos) {
        auto message = parse_json(std::string_view(pending).substr(0, end));
        pending.erase(0, end + 1);
        if (!message || !message->contains("id") || !(*message)["id"].is_number_integer()) continue;
        int id = (*message)["id"].get<int>();
        std::lock_guard lock(mutex);
        answers[id] = std::move(*message);
        answered.notify_all();
      }
    }
    {
      std::lock_guard lock(mutex);
      gone = true;
    }
    answered.notify_all();
    return child->stop(2000);
  }
};

namespace {

constexpr int kStopGraceMs = 2000;

std::vector<std::string> engine_arguments(const fs::path& profile) {
  std::vector<std::string> arguments = {
      "--headless",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      // The export waits on timers and decodes while no one looks at the page.
      "--disable-background-timer-throttling",
      "--disable-renderer-backgrounding",
      "--remote-debugging-pipe",
      "--user-data-dir=" + profile.string(),
  };
  // The engine's sandbox cannot run as root; for everyone else it stays on.
  if (running_as_root()) arguments.push_back("--no-sandbox");
  arguments.push_back("about:blank");
  return arguments;
}

std::string runtime_script(const std::string& origin) {
  json runtime = {{"label", kExportEngineLabel}, {"origin", origin}};
  return "window.__PELKO_RUNTIME__ = Object.freeze(" + runtime.dump() + ");";
}

// The secret reaches the engine only as the cookie, over its pipe; then the page is loaded.
Status take_page(EngineRun& run, const std::string& origin, const std::string& secret, int timeout_ms) {
  json cookie = {{"name", kSecretCookie}, {"value", secret},  {"url", origin + "/"},
                 {"path", "/"},           {"httpOnly", true}, {"sameSite", "Strict"}};
  if (auto set = run.call("Storage.setCookies", {{"cookies", json::array({cookie})}}, "", timeout_ms); !set) {
    return fail(set.error());
  }
  auto target = run.call("Target.createTarget", {{"url", "about:blank"}}, "", timeout_ms);
  if (!target) return fail(target.error());
  auto attached = run.call("Target.attachToTarget", {{"targetId", target->value("targetId", "")}, {"flatten", true}},
                           "", timeout_ms);
  if (!attached) return fail(attached.error());
  std::string session = attached->value("sessionId", "");
  // The page's scripts come with its domain on.
  if (auto page = run.call("Page.enable", json::object(), session, timeout_ms); !page) return fail(page.error());
  auto script =
      run.call("Page.addScriptToEvaluateOnNewDocument", {{"source", runtime_script(origin)}}, session, timeout_ms);
  if (!script) return fail(script.error());
  auto loaded = run.call("Page.navigate", {{"url", origin + "/index.html"}}, session, timeout_ms);
  if (!loaded) return fail(loaded.error());
  if (loaded->contains("errorText")) return fail("the page did not load: " + (*loaded)["errorText"].dump());
  return {};
}

ExportEngineState* engine_state(App& app) { return app.states().try_get<ExportEngineState>(); }

// Ends the run that is `run` (or any, when null), once: the studio hears how, a part the engine
// left is removed, and the engine is stopped and its profile removed away from the loop.
void end_run(App& app, const std::shared_ptr<EngineRun>& expected, json outcome) {
  ExportEngineState* state = engine_state(app);
  if (state == nullptr) return;
  std::shared_ptr<EngineRun> run;
  {
    std::lock_guard lock(state->mutex);
    if (!state->run || (expected && state->run != expected)) return;
    run = std::move(state->run);
  }
  if (auto* exports = app.states().try_get<ExportState>()) (void)export_abort(*exports, kExportEngineLabel);
  app.emit_event(kExportEngineEnded, outcome);
  std::lock_guard lock(state->mutex);
  state->stopping.emplace_back([run] {
    (void)run->child->stop(kStopGraceMs);
    if (run->starter.joinable()) run->starter.join();
    if (run->reader.joinable()) run->reader.join();
    std::error_code ignored;
    fs::remove_all(run->profile, ignored);
  });
}

json failure(const std::string& error, bool started = true) {
  return {{"ok", false}, {"error", error}, {"started", started}};
}

Result<json> start_engine(App& app, const Invocation& call) {
  ExportEngineState* state = engine_state(app);
  if (state == nullptr) return fail("the export engine is not registered");
  auto job = arg<json>(call, "job");
  if (!job) return fail(job.error());
  {
    std::lock_guard lock(state->mutex);
    if (state->run) return fail("an export is already running");
  }
  auto program = state->find_engine ? state->find_engine() : std::nullopt;
  if (!program) return fail("no export engine");
  auto profile = make_private_temporary_folder("pelko-engine-");
  if (!profile) return fail(profile.error());
  auto child = state->launch({*program, engine_arguments(*profile)});
  if (!child) {
    std::error_code ignored;
    fs::remove_all(*profile, ignored);
    return fail(child.error());
  }
  auto run = std::make_shared<EngineRun>();
  run->child = std::move(*child);
  run->profile = *profile;
  run->job = std::move(*job);
  {
    std::lock_guard lock(state->mutex);
    state->run = run;
  }
  std::weak_ptr<EngineRun> weak = run;
  App* owner = &app;
  run->reader = std::thread([owner, weak, raw = run.get()] {
    std::string how = raw->read_until_gone();
    owner->shell().post([owner, weak, how] {
      if (auto gone = weak.lock()) {
        end_run(*owner, gone, failure("The export engine stopped (" + how + ") before the export was done."));
      }
    });
  });
  std::string origin = app.server().origin();
  std::string secret = app.secret();
  int timeout_ms = state->start_timeout_ms;
  run->starter = std::thread([owner, weak, raw = run.get(), origin, secret, timeout_ms] {
    Status taken = take_page(*raw, origin, secret, timeout_ms);
    if (taken) return;
    owner->shell().post([owner, weak, error = taken.error()] {
      if (auto run = weak.lock()) end_run(*owner, run, failure("The export engine did not start: " + error, false));
    });
  });
  return nullptr;
}

// The commands of the engine's own page.
Status from_engine_page(const Invocation& call) {
  if (call.window_label != kExportEngineLabel) return fail("only the export engine's page may ask this");
  return {};
}

}  // namespace

ExportEngineState::ExportEngineState() : find_engine(find_export_engine) {}

ExportEngineState::~ExportEngineState() {
  std::shared_ptr<EngineRun> left;
  {
    std::lock_guard lock(mutex);
    left = std::move(run);
  }
  if (left) {
    (void)left->child->stop(0);
    if (left->starter.joinable()) left->starter.join();
    if (left->reader.joinable()) left->reader.join();
    std::error_code ignored;
    fs::remove_all(left->profile, ignored);
  }
  for (auto& thread : stopping) {
    if (thread.joinable()) thread.join();
  }
}

std::optional<fs::path> find_export_engine() {
  if (const char* chosen = std::getenv("PELKO_EXPORT_ENGINE"); chosen != nullptr && *chosen != '\0') {
    std::string_view name(chosen);
    if (name == "none") return std::nullopt;
    if (name.find('/') == std::string_view::npos) return find_on_path(name);
    return fs::path(name);
  }
  return find_on_path("chromium");
}

void add_export_engine_commands(CommandTable& table) {
  table.add("export_engine_start", start_engine);
  table.add("export_engine_job", [](App& app, const Invocation& call) -> Result<json> {
    if (auto ok = from_engine_page(call); !ok) return fail(ok.error());
    ExportEngineState* state = engine_state(app);
    if (state == nullptr) return fail("the export engine is not registered");
    std::lock_guard lock(state->mutex);
    if (!state->run) return fail("no export is running");
    return state->run->job;
  });
  table.add("export_engine_finish", [](App& app, const Invocation& call) -> Result<json> {
    if (auto ok = from_engine_page(call); !ok) return fail(ok.error());
    if (call.has_raw_body()) return fail("expected JSON arguments");
    const json& args = std::get<json>(call.body);
    json outcome = args.contains("error")
                       ? failure(args["error"].is_string() ? args["error"].get<std::string>() : args["error"].dump())
                       : json{{"ok", true}, {"result", args.value("result", json())}};
    end_run(app, nullptr, std::move(outcome));
    return nullptr;
  });
  table.add("export_engine_cancel", [](App& app, const Invocation&) -> Result<json> {
    end_run(app, nullptr, failure("cancelled"));
    return nullptr;
  });
}

}  // namespace pelko
