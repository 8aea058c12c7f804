#include "framework/app.h"

#include <pthread.h>
#include <sys/resource.h>

#include <chrono>
#include <cstring>
#include <iostream>
#include <sstream>

#include "framework/startup_trace.h"

namespace pelko {

App::App(AppContext context, std::unique_ptr<Shell> shell, StateRegistry states)
    : context_(std::move(context)), shell_(std::move(shell)), states_(std::move(states)) {}

App::~App() {
  stop_ending_timer();
  // Before the server: a queued save still answers its page, and nothing is cut off midway.
  join_lanes();
  if (server_) server_->stop();
  // A plugin's worker may still be answering or sending progress through the server: end the
  // plugins while the server's event loop still exists.
  plugins_.clear();
}

namespace {

// Every page, media element and fetch holds a connection; the usual soft limit of 1,024 is soon
// spent, while the hard limit is the system's to grant.
void raise_descriptor_limit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  (void)::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace

Status App::start_server() {
  raise_descriptor_limit();
  auto secret = make_secret();
  if (!secret) return fail(secret.error());
  secret_ = *secret;
  ServerOptions options;
  options.port = context_.config.server_port;
  options.assets = context_.assets;
  options.secret = secret_;
  options.asset_scope = context_.config.asset_scope;
  options.handlers.on_open = [this](const std::shared_ptr<Connection>& connection) { opened(connection); };
  options.handlers.on_close = [this](const std::shared_ptr<Connection>& connection) { closed(connection); };
  options.handlers.on_message = [this](const std::shared_ptr<Connection>& connection, std::string_view frame,
                                       bool binary) { return on_message(connection, frame, binary); };
  auto server = LoopbackServer::start(std::move(options));
  if (!server) return fail(server.error());
  server_ = std::move(*server);
  shell_->set_web_view_setup({server_->origin(), secret_, kSecretCookie});
  shell_->set_window_event_handler(
      [this](const std::string& label, WindowEvent& event) { on_window_event(label, event); });
  shell_->set_compositing_handler([this](bool active) { emit_event("desktop://compositing", {{"active", active}}); });
  return {};
}

namespace {

std::string answer_text(const json& id, const Result<json>& result) {
  json answer = {{"id", id}, {"ok", result.has_value()}};
  if (result) answer["value"] = *result;
  else answer["error"] = result.error();
  return answer.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Frames the page never sends: they are answered when their id can be read, else their socket is
// closed, so that no caller waits for ever.
std::string invalid_message_text(std::string_view reason) { return "invalid message: " + std::string(reason); }

// Parses a text frame or a binary frame's header. The top-level "id" is kept as the parser passes
// it, so a frame that fails later on (too deep, cut short) can still be answered.
Result<json> parse_frame(std::string_view text, std::optional<json>& id) {
  bool at_id = false;
  return parse_json(text, [&](int depth, json::parse_event_t event, json& parsed) {
    if (depth != 1) return true;  // only the members of the top-level object
    using Event = json::parse_event_t;
    if (event == Event::key) {
      at_id = parsed == "id";
    } else if (at_id && (event == Event::value || event == Event::object_end || event == Event::array_end)) {
      id = parsed;
      at_id = false;
    }
    return true;
  });
}

// The command a call names; a frame without one is refused with the reason.
Result<std::string> read_command(const json& message) {
  auto cmd = message.find("cmd");
  if (cmd == message.end()) return fail(invalid_message_text("missing required key cmd"));
  if (!cmd->is_string())
    return fail(invalid_message_text("invalid type: " + describe_json(*cmd) + ", expected a string for cmd"));
  return cmd->get<std::string>();
}

// The "event" argument of the event commands; null when it is missing or not a string.
const std::string* event_name(const json* args) {
  if (args == nullptr) return nullptr;
  auto event = args->find("event");
  return event == args->end() ? nullptr : event->get_ptr<const std::string*>();
}

}  // namespace

bool App::on_message(const std::shared_ptr<Connection>& connection, std::string_view frame, bool binary) {
  Invocation call;
  std::string_view text = frame;
  if (binary) {
    // Four bytes of header length (little endian), the JSON header, then the raw body.
    if (frame.size() < 4) return false;
    std::uint32_t header_bytes = static_cast<unsigned char>(frame[0]) | static_cast<unsigned char>(frame[1]) << 8 |
                                 static_cast<unsigned char>(frame[2]) << 16 |
                                 static_cast<std::uint32_t>(static_cast<unsigned char>(frame[3])) << 24;
    if (header_bytes > frame.size() - 4) return false;
    text = frame.substr(4, header_bytes);
  }
  std::optional<json> id;
  auto message = parse_frame(text, id);
  Result<std::string> command = fail(invalid_message_text("not an object"));
  if (!message) command = fail(invalid_message_text(message.error()));
  else if (message->is_object()) command = read_command(*message);
  if (!id) return false;
  std::weak_ptr<Connection> weak = connection;
  call.answer = [weak, id = std::move(*id)](Result<json> result) {
    if (auto target = weak.lock()) target->send_text(answer_text(id, result));
  };
  call.notify = [weak](const std::string& event, const json& payload) {
    if (auto target = weak.lock()) {
      target->send_text(
          json{{"event", event}, {"payload", payload}}.dump(-1, ' ', false, json::error_handler_t::replace));
    }
  };
  if (!command) {
    call.answer(fail(command.error()));
    return true;
  }
  call.command = std::move(*command);
  if (binary) {
    call.body = std::string(frame.substr(4 + text.size()));
  } else {
    auto args = message->find("args");
    call.body = (args == message->end() || args->is_null()) ? json::object() : std::move(*args);
  }
  call.window_label = connection->label();
  call.connection_id = connection->id();
  if (message && message->is_object()) {
    if (auto run = message->find("run"); run != message->end() && run->is_string()) call.run_token = *run;
  }
  route(connection, std::move(call));
  return true;
}

namespace {

// Each call's arrival and its answer, with how long it took from one to the other (the wait for
// the loop's turn included).
void trace_answer(Invocation& call) {
  std::ostringstream named;
  named << call.command << " (" << call.window_label << ")";
  std::string name = named.str();
  // A window's size and shape are what the reveal is made of.
  const json* args = std::get_if<json>(&call.body);
  if (args != nullptr && call.command.starts_with("window:") && !args->empty()) named << " " << args->dump();
  startup_step("call " + named.str());
  call.answer = [answer = std::move(call.answer), name, came = std::chrono::steady_clock::now()](Result<json> result) {
    auto took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - came).count();
    startup_step("answer " + name + " " + std::to_string(static_cast<int>(took)) + " ms");
    answer(std::move(result));
  };
}

}  // namespace

void App::route(const std::shared_ptr<Connection>& connection, Invocation call) {
  if (startup_tracing()) trace_answer(call);
  // Framework commands carry their area in the name ("window:show"); program commands never do.
  if (call.command.find(':') != std::string::npos) {
    // Only lets the waiting pages start sooner, which they do on their own a little later.
    if (call.command == kPagePaintedCommand) {
      shell_->post([this] {
        startup_step("held pages start");
        shell_->load_waiting_pages();
      });
      return call.answer(json(nullptr));
    }
    // Only lets the program end sooner, which it does on its own a little later.
    if (call.command == kPageSavedCommand) {
      shell_->post([this, key = connection.get()] { page_saved(key); });
      return call.answer(json(nullptr));
    }
    // A shell's own commands exist only on that shell and are granted by it.
    bool allowed = shell_->has_own_command(call.command) || context_.permissions.allows(call.command);
    if (!allowed) return call.answer(fail(not_allowed_text(call.command)));
    for (auto& plugin : plugins_) {
      if (plugin->handle(*this, call)) return;
    }
    const json* args = std::get_if<json>(&call.body);
    if (call.command == "event:listen" || call.command == "event:unlisten") {
      const std::string* event = event_name(args);
      if (event == nullptr) return call.answer(fail(missing_key_text(call.command, "event")));
      subscribe(connection, *event, call.command == "event:listen");
      return call.answer(json(nullptr));
    }
    if (call.command == "event:emit") {
      const std::string* event = event_name(args);
      if (event == nullptr) return call.answer(fail(missing_key_text(call.command, "event")));
      emit_event(*event, args->value("payload", json()));
      return call.answer(json(nullptr));
    }
    // Window operations touch the shell, which lives on the loop's thread.
    shell_->post([this, call = std::move(call)]() mutable { run_framework_command(std::move(call)); });
    return;
  }
  shell_->post([this, call = std::move(call)]() mutable { dispatch(std::move(call)); });
}

void App::opened(const std::shared_ptr<Connection>& connection) {
  std::lock_guard lock(subscribers_mutex_);
  subscribers_[connection.get()] = Subscriber{connection, {}};
}

void App::closed(const std::shared_ptr<Connection>& connection) {
  {
    std::lock_guard lock(subscribers_mutex_);
    subscribers_.erase(connection.get());
  }
  if (socket_closed_ && shell_) {
    shell_->post([this, id = connection->id()] { socket_closed_(*this, id); });
  }
  // A page that goes while the program waits for it has nothing more to save.
  if (ending_started_) shell_->post([this, key = connection.get()] { page_saved(key); });
}

void App::stop_ending_timer() {
  if (!ending_ || !ending_->timer.joinable()) return;
  {
    std::lock_guard lock(ending_->mutex);
    ending_->over = true;
  }
  ending_->wake.notify_all();
  ending_->timer.join();
}

bool App::call_off_exit() {
  if (!ending_) return false;
  {
    std::lock_guard lock(ending_->mutex);
    // Past this the loop has been asked to end.
    if (ending_->over) return false;
  }
  stop_ending_timer();
  ending_.reset();
  ending_started_ = false;
  return true;
}

void App::run_off_loop(const std::string& lane_name, std::function<void()> task) {
  Lane* lane = nullptr;
  {
    std::lock_guard lock(lanes_mutex_);
    if (lanes_closed_) return;
    auto& slot = lanes_[lane_name];
    if (!slot) {
      slot = std::make_unique<Lane>();
      slot->thread = std::thread([lane = slot.get()] {
        std::unique_lock lock(lane->mutex);
        for (;;) {
          lane->wake.wait(lock, [lane] { return lane->stopping || !lane->tasks.empty(); });
          if (lane->tasks.empty()) return;
          auto next = std::move(lane->tasks.front());
          lane->tasks.pop_front();
          lock.unlock();
          try {
            next();
          } catch (const std::exception& error) {
            std::cerr << "[pelko] a task off the loop failed: " << error.what() << std::endl;
          }
          lock.lock();
        }
      });
    }
    lane = slot.get();
  }
  {
    std::lock_guard lock(lane->mutex);
    lane->tasks.push_back(std::move(task));
  }
  lane->wake.notify_one();
}

void App::join_lanes() {
  std::map<std::string, std::unique_ptr<Lane>, std::less<>> lanes;
  {
    std::lock_guard lock(lanes_mutex_);
    lanes_closed_ = true;
    lanes.swap(lanes_);
  }
  for (auto& [name, lane] : lanes) {
    {
      std::lock_guard lock(lane->mutex);
      lane->stopping = true;
    }
    lane->wake.notify_one();
  }
  for (auto& [name, lane] : lanes) lane->thread.join();
}

bool App::request_exit_after_saves(int exit_code, std::chrono::milliseconds wait) {
  if (ending_) return true;
  // Before the pages hear it: one that goes right after must not be waited for.
  ending_started_ = true;
  auto asked = emit_event(kBeforeExitEvent, json::object());
  if (asked.empty()) return request_exit(exit_code);
  ending_ = std::make_unique<Ending>();
  ending_->exit_code = exit_code;
  for (const auto& connection : asked) ending_->waiting.insert(connection.get());
  ending_->round = ++ending_rounds_;
  ending_->timer = std::thread([this, wait, ending = ending_.get()] {
    std::unique_lock lock(ending->mutex);
    if (ending->wake.wait_for(lock, wait, [ending] { return ending->over; })) return;
    // The end may be called off before this runs, and another begun.
    shell_->post([this, round = ending->round] {
      if (ending_ && ending_->round == round) end_after_saves();
    });
  });
  return true;
}

void App::page_saved(const Connection* connection) {
  if (!ending_ || ending_->waiting.erase(connection) == 0 || !ending_->waiting.empty()) return;
  end_after_saves();
}

void App::end_after_saves() {
  {
    std::lock_guard lock(ending_->mutex);
    if (ending_->over) return;
    ending_->over = true;
  }
  ending_->wake.notify_all();
  // A loop that cannot take the request is ending already; the threads are joined on the way out.
  (void)request_exit(ending_->exit_code);
}

void App::subscribe(const std::shared_ptr<Connection>& connection, const std::string& event, bool on) {
  std::lock_guard lock(subscribers_mutex_);
  auto it = subscribers_.find(connection.get());
  if (it == subscribers_.end()) return;
  if (on) it->second.events.insert(event);
  else it->second.events.erase(event);
}

std::vector<std::shared_ptr<Connection>> App::emit_event(const std::string& event, const json& payload,
                                                         const std::string* label) {
  std::vector<std::shared_ptr<Connection>> targets;
  {
    std::lock_guard lock(subscribers_mutex_);
    for (auto& [key, subscriber] : subscribers_) {
      auto connection = subscriber.connection.lock();
      if (!connection || subscriber.events.count(event) == 0) continue;
      if (label != nullptr && connection->label() != *label) continue;
      targets.push_back(std::move(connection));
    }
  }
  // Most events (every resize) have no listener: serialise only for one.
  if (targets.empty()) return targets;
  std::string text = json{{"event", event}, {"payload", payload}}.dump(-1, ' ', false, json::error_handler_t::replace);
  for (auto& connection : targets) connection->send_text(text);
  return targets;
}

void App::on_window_event(const std::string& label, WindowEvent& event) {
  if (window_event_) window_event_(*this, label, event);
  if (event.kind == WindowEvent::Kind::Destroyed) {
    excluded_.remove(label);
    emit_event("window://destroyed", {{"label", label}});
  }
  if (event.kind == WindowEvent::Kind::Resized) emit_event("window://resized", {{"label", label}}, &label);
}

void App::dispatch(Invocation call) {
  bool handled = false;
  try {
    handled = invoke_ && invoke_(*this, call);
  } catch (const std::exception& error) {
    // Nothing may throw across the bridge: a command that did is answered with its text.
    call.answer(fail(error.what()));
    return;
  }
  if (!handled) call.answer(fail(unknown_command_text(call.command)));
}

void App::first_turn() {
  startup_step("first turn of the loop");
  bool any_visible = false;
  for (const auto& options : context_.config.windows) any_visible = any_visible || options.visible;
  for (auto options : context_.config.windows) {
    // A hidden window's page would share the engine's first moments with the visible one's.
    options.page_waits_for_paint = any_visible && !options.visible;
    Status created = faults_.window_creation ? fail("window creation refused") : shell_->create_window(options);
    if (!created) {
      std::cerr << "Failed to setup app: " << created.error() << std::endl;
      if (!shell_->request_exit(101)) std::exit(101);
      return;
    }
    startup_step("window " + options.label + " created");
  }
  if (setup_) {
    if (auto ok = setup_(*this); !ok) {
      std::cerr << "Failed to setup app: " << ok.error() << std::endl;
      if (!shell_->request_exit(101)) std::exit(101);
      return;
    }
  }
  std::vector<std::function<void()>> waiting;
  {
    std::lock_guard lock(windows_mutex_);
    windows_ready_ = true;
    waiting.swap(before_windows_);
  }
  for (auto& task : waiting) task();
}

bool App::post_after_windows(std::function<void()> task) {
  {
    std::lock_guard lock(windows_mutex_);
    if (!windows_ready_) {
      before_windows_.push_back(std::move(task));
      return true;
    }
  }
  shell_->post(std::move(task));
  return false;
}

int App::run() {
  if (early_exit_) return *early_exit_;
  startup_step("loop starts");
  return shell_->run_loop([this] { first_turn(); });
}

// A second copy that handed over never makes a shell.
bool App::request_exit(int exit_code) { return shell_ && shell_->request_exit(exit_code); }

Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}

Builder& Builder::setup(SetupHandler handler) {
  setup_ = std::move(handler);
  return *this;
}

Builder& Builder::on_window_event(WindowEventHandler handler) {
  window_event_ = std::move(handler);
  return *this;
}

Builder& Builder::on_socket_closed(SocketClosedHandler handler) {
  socket_closed_ = std::move(handler);
  return *this;
}

Builder& Builder::invoke_handler(InvokeHandler handler) {
  invoke_ = std::move(handler);
  return *this;
}

Builder& Builder::faults(StartupFaults faults) {
  faults_ = faults;
  return *this;
}

Result<std::unique_ptr<App>> Builder::build(AppContext context, std::function<std::unique_ptr<Shell>()> make_shell) {
  auto app = std::make_unique<App>(std::move(context), nullptr, std::move(states_));
  app->setup_ = std::move(setup_);
  app->window_event_ = std::move(window_event_);
  app->socket_closed_ = std::move(socket_closed_);
  app->invoke_ = std::move(invoke_);
  app->faults_ = faults_;
  app->plugins_ = std::move(plugins_);
  // Before the shell: a second copy hands over without starting the toolkit and its engine.
  for (auto& plugin : app->plugins_) {
    if (auto ok = plugin->start(*app); !ok) return fail(std::string(plugin->name()) + ": " + ok.error());
    if (app->early_exit_) return app;
  }
  startup_step("plugins started");
  app->shell_ = make_shell();
  startup_step("shell made");
  if (auto ok = app->start_server(); !ok) return fail(ok.error());
  startup_step("page server listening");
  return app;
}

Result<std::unique_ptr<App>> Builder::build(AppContext context, std::unique_ptr<Shell> shell) {
  return build(std::move(context), [&shell] { return std::move(shell); });
}

Status run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> work) {
  pthread_attr_t attributes;
  if (int error = pthread_attr_init(&attributes); error != 0) return fail(os_error_text(error));
  int error = pthread_attr_setstacksize(&attributes, stack_bytes);
  pthread_t thread;
  auto* owned = new std::function<void()>(std::move(work));
  if (error == 0) {
    error = pthread_create(
        &thread, &attributes,
        [](void* arg) -> void* {
          std::unique_ptr<std::function<void()>> task(static_cast<std::function<void()>*>(arg));
          (*task)();
          return nullptr;
        },
        owned);
  }
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    delete owned;
    return fail(os_error_text(error));
  }
  pthread_join(thread, nullptr);
  return {};
}

}  // namespace pelko
