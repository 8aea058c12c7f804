#include "lib/export_engine.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <map>
#include <set>

#include "framework/app.h"
#include "framework/command_table.h"
#include "framework/ipc/server.h"
#include "lib/export_sink.h"
#include "lib/export_state.h"
#include "platform/desktop/folders.h"

namespace pelko {

namespace fs = std::filesystem;

// One engine and its export. Its DevTools messages are JSON texts, each ended by a NUL byte;
// the reader thread answers the calls waiting for them and sees the engine go when its pipe
// closes.
struct EngineRun {
  std::unique_ptr<ChildProcess> child;
  fs::path profile;
  json job;
  // Handed to the engine's page over the pipe only; its calls present it.
  std::string token;
  // The socket that started the run (it may cancel it) and those that presented the token.
  std::uint64_t starter = 0;
  std::set<std::uint64_t> pages;
  std::thread reader;
  std::thread starter_thread;
  std::thread watchdog;
  // Whether the engine took the page, once the starter knows: until then the starter reports a
  // failed start, the reader an engine that went afterwards.
  std::promise<bool> page_taken;
  std::shared_future<bool> took_page = page_taken.get_future().share();

  std::mutex mutex;
  std::condition_variable answered;
  std::map<int, json> answers;
  bool gone = false;
  int next_id = 1;

  // The page's signs of life, measured on the steady clock; `over` once the run has ended.
  std::condition_variable life;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_life = started;
  std::uint64_t lives = 0;
  bool job_read = false;
  bool progressed = false;
  bool over = false;

  void lived(bool progress) {
    {
      std::lock_guard lock(mutex);
      job_read = true;
      progressed = progressed || progress;
      last_life = std::chrono::steady_clock::now();
      ++lives;
    }
    life.notify_all();
  }

  void end_watch() {
    {
      std::lock_guard lock(mutex);
      over = true;
    }
    life.notify_all();
  }

  struct Deadlines {
    std::chrono::milliseconds job, first_progress, progress;
  };

  // Waits until the run ends (answers "") or its page misses a deadline (answers why).
  std::string watch(const Deadlines& deadlines) {
    std::unique_lock lock(mutex);
    for (;;) {
      auto allowed = !job_read ? deadlines.job : progressed ? deadlines.progress : deadlines.first_progress;
      auto from = job_read ? last_life : started;
      std::uint64_t seen = lives;
      if (life.wait_until(lock, from + allowed, [&] { return over || lives != seen; })) {
        if (over) return "";
        continue;
      }
      if (!job_read) return "The export engine did not ask for its job within " + duration_text(allowed) + ".";
      return "The export engine stopped reporting progress: nothing for " + duration_text(allowed) + ".";
    }
  }

  static std::string duration_text(std::chrono::milliseconds duration) {
    if (duration.count() % 1000 == 0) return std::to_string(duration.count() / 1000) + " s";
    return std::to_string(duration.count()) + " ms";
  }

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
constexpr std::string_view kProfilePrefix = "pelko-engine-";
constexpr std::string_view kErrorLogName = "export-engine.log";

std::optional<fs::path> default_error_log() {
  auto folder = data_folder();
  if (!folder) return std::nullopt;
  return *folder / kErrorLogName;
}

// What the engine last said on its standard error, for the text the dialog shows.
std::string with_last_words(std::string text, ChildProcess& child) {
  std::string said = child.last_error_line();
  if (said.empty()) return text;
  return text + (text.ends_with('.') ? " " : ". ") + "The engine's last words: " + said;
}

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

std::string runtime_script(const std::string& origin, const std::string& token) {
  json runtime = {{"label", kExportEngineLabel}, {"origin", origin}, {"run", token}};
  return "window.__PELKO_RUNTIME__ = Object.freeze(" + runtime.dump() + ");";
}

// The secret reaches the engine only as the cookie and the run's token only in the page's runtime,
// both over its pipe; then the page is loaded.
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
  auto script = run.call("Page.addScriptToEvaluateOnNewDocument", {{"source", runtime_script(origin, run.token)}},
                         session, timeout_ms);
  if (!script) return fail(script.error());
  auto loaded = run.call("Page.navigate", {{"url", origin + "/index.html"}}, session, timeout_ms);
  if (!loaded) return fail(loaded.error());
  if (loaded->contains("errorText")) return fail("the page did not load: " + (*loaded)["errorText"].dump());
  return {};
}

ExportEngineState* engine_state(App& app) { return app.states().try_get<ExportEngineState>(); }

// Stops an ended run's engine and removes its profile, once its threads are done.
void stop_run(EngineRun& run, int grace_ms) {
  run.end_watch();
  (void)run.child->stop(grace_ms);
  for (std::thread* thread : {&run.starter_thread, &run.reader, &run.watchdog}) {
    if (thread->joinable()) thread->join();
  }
  std::error_code ignored;
  fs::remove_all(run.profile, ignored);
}

// Ends `expected` if it is still the run, once: the studio hears how, the parts its page left are
// removed, and the engine is stopped and its profile removed away from the loop.
void end_run(App& app, const std::shared_ptr<EngineRun>& expected, json outcome) {
  ExportEngineState* state = engine_state(app);
  if (state == nullptr) return;
  {
    std::lock_guard lock(state->mutex);
    if (!state->run || state->run != expected) return;
    state->run.reset();
  }
  expected->end_watch();
  if (auto* exports = app.states().try_get<ExportState>()) {
    std::set<std::uint64_t> pages;
    {
      std::lock_guard lock(expected->mutex);
      pages = expected->pages;
    }
    for (std::uint64_t page : pages) (void)export_abort(*exports, page);
  }
  app.emit_event(kExportEngineEnded, outcome);
  std::lock_guard lock(state->mutex);
  std::erase_if(state->stopping, [](ExportEngineState::Stopping& stopping) {
    if (!*stopping.done) return false;
    stopping.thread.join();
    return true;
  });
  auto done = std::make_shared<std::atomic<bool>>(false);
  state->stopping.push_back({std::thread([run = expected, done] {
                               stop_run(*run, kStopGraceMs);
                               *done = true;
                             }),
                             done});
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
  auto token = make_secret();
  if (!token) return fail(token.error());
  auto profile = make_private_temporary_folder(kProfilePrefix);
  if (!profile) return fail(profile.error());
  ChildSpec spec{*program, engine_arguments(*profile)};
  spec.error_log = state->error_log ? state->error_log() : std::nullopt;
  auto child = state->launch(spec);
  if (!child) {
    std::error_code ignored;
    fs::remove_all(*profile, ignored);
    return fail(child.error());
  }
  auto run = std::make_shared<EngineRun>();
  run->child = std::move(*child);
  run->profile = *profile;
  run->job = std::move(*job);
  run->token = std::move(*token);
  run->starter = call.connection_id;
  {
    std::lock_guard lock(state->mutex);
    state->run = run;
  }
  std::weak_ptr<EngineRun> weak = run;
  App* owner = &app;
  // Each thread ends the run through the loop; whichever comes first decides how it ended.
  auto end_with = [owner, weak](json outcome) {
    owner->shell().post([owner, weak, outcome = std::move(outcome)] {
      if (auto run = weak.lock()) end_run(*owner, run, outcome);
    });
  };
  run->reader = std::thread([end_with, raw = run.get()] {
    std::string how = raw->read_until_gone();
    // The starter's calls fail at once when the engine has gone, and it reports a failed start.
    if (!raw->took_page.get()) return;
    end_with(
        failure(with_last_words("The export engine stopped (" + how + ") before the export was done.", *raw->child)));
  });
  std::string origin = app.server().origin();
  std::string secret = app.secret();
  int timeout_ms = state->start_timeout_ms;
  run->starter_thread = std::thread([end_with, raw = run.get(), origin, secret, timeout_ms] {
    Status taken = take_page(*raw, origin, secret, timeout_ms);
    raw->page_taken.set_value(taken.has_value());
    if (taken) return;
    (void)raw->child->stop(kStopGraceMs);
    end_with(failure(with_last_words("The export engine did not start: " + taken.error(), *raw->child), false));
  });
  EngineRun::Deadlines deadlines{state->job_deadline, state->first_progress_deadline, state->progress_deadline};
  run->watchdog = std::thread([end_with, raw = run.get(), deadlines] {
    std::string missed = raw->watch(deadlines);
    if (!missed.empty()) end_with(failure(missed));
  });
  return nullptr;
}

// The running export when the call presents its token (its socket is then one of the run's pages);
// an error text otherwise.
Result<std::shared_ptr<EngineRun>> presented_run(App& app, const Invocation& call) {
  ExportEngineState* state = engine_state(app);
  if (state == nullptr) return fail("the export engine is not registered");
  std::shared_ptr<EngineRun> run;
  {
    std::lock_guard lock(state->mutex);
    run = state->run;
  }
  if (!run) return fail("no export is running");
  if (call.run_token.empty() || !equal_in_constant_time(call.run_token, run->token)) {
    return fail(not_allowed_text(call.command));
  }
  std::lock_guard lock(run->mutex);
  run->pages.insert(call.connection_id);
  return run;
}

}  // namespace

ExportEngineState::ExportEngineState() : find_engine(find_export_engine), error_log(default_error_log) {}

ExportEngineState::~ExportEngineState() {
  std::shared_ptr<EngineRun> left;
  {
    std::lock_guard lock(mutex);
    left = std::move(run);
  }
  if (left) stop_run(*left, 0);
  for (auto& stopping : stopping) {
    if (stopping.thread.joinable()) stopping.thread.join();
  }
}

void remove_abandoned_engine_profiles() { remove_abandoned_private_temporary_folders(kProfilePrefix); }

Status allow_engine_call(App& app, const Invocation& call) {
  if (call.run_token.empty() && call.window_label != kExportEngineLabel) return {};
  if (auto run = presented_run(app, call); !run) return fail(not_allowed_text(call.command));
  return {};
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
    auto run = presented_run(app, call);
    if (!run) return fail(run.error());
    (*run)->lived(false);
    return (*run)->job;
  });
  table.add("export_engine_progress", [](App& app, const Invocation& call) -> Result<json> {
    auto run = presented_run(app, call);
    if (!run) return fail(run.error());
    if (call.has_raw_body()) return fail("expected JSON arguments");
    const json& args = std::get<json>(call.body);
    (*run)->lived(true);
    app.emit_event(kExportEngineProgress,
                   {{"progress", args.value("progress", json())}, {"stage", args.value("stage", json())}});
    return nullptr;
  });
  table.add("export_engine_finish", [](App& app, const Invocation& call) -> Result<json> {
    auto run = presented_run(app, call);
    if (!run) return fail(run.error());
    if (call.has_raw_body()) return fail("expected JSON arguments");
    const json& args = std::get<json>(call.body);
    json outcome = args.contains("error")
                       ? failure(args["error"].is_string() ? args["error"].get<std::string>() : args["error"].dump())
                       : json{{"ok", true}, {"result", args.value("result", json())}};
    end_run(app, *run, std::move(outcome));
    return nullptr;
  });
  // The socket that started the run may cancel it, as may its engine's page.
  table.add("export_engine_cancel", [](App& app, const Invocation& call) -> Result<json> {
    ExportEngineState* state = engine_state(app);
    if (state == nullptr) return fail("the export engine is not registered");
    std::shared_ptr<EngineRun> run;
    {
      std::lock_guard lock(state->mutex);
      run = state->run;
    }
    if (!run) return nullptr;
    if (call.connection_id != run->starter || !call.run_token.empty()) {
      if (auto presented = presented_run(app, call); !presented) return fail(presented.error());
    }
    end_run(app, run, failure("cancelled"));
    return nullptr;
  });
}

}  // namespace pelko
