#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "framework/config.h"
#include "framework/exclusion.h"
#include "framework/ipc/invocation.h"
#include "framework/ipc/server.h"
#include "framework/result.h"
#include "framework/shell.h"
#include "framework/state_registry.h"

namespace pelko {

class App;

// A framework plugin, started while the application is built.
class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string_view name() const = 0;
  virtual Status start(App& app) = 0;
  // Takes a granted framework command of the plugin's own area and answers it, now or later;
  // false leaves it to the framework. Runs on the server's thread: long work goes elsewhere.
  virtual bool handle(App& /*app*/, Invocation& /*call*/) { return false; }
};

using SetupHandler = std::function<Status(App&)>;
using WindowEventHandler = std::function<void(App&, const std::string& label, WindowEvent&)>;
// Hears, on the loop's thread, that a page's socket has closed (its window gone, or the page lost).
using SocketClosedHandler = std::function<void(App&, std::uint64_t connection_id)>;
// Answers `call` and returns true when it knows the command; false leaves the call unanswered.
using InvokeHandler = std::function<bool(App&, Invocation& call)>;

// What a page sends once it has first painted something.
inline constexpr const char* kPagePaintedCommand = "page:painted";
// Sent to the pages that listen before the program ends; each answers with kPageSavedCommand once
// the work it had pending (an edit not yet saved) is written.
inline constexpr const char* kBeforeExitEvent = "app://before-exit";
inline constexpr const char* kPageSavedCommand = "page:saved";

// Faults a test can inject into start-up; the program itself never sets them.
struct StartupFaults {
  bool window_creation = false;
};

class App {
 public:
  App(AppContext context, std::unique_ptr<Shell> shell, StateRegistry states);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  const AppContext& context() const { return context_; }
  StateRegistry& states() { return states_; }
  Shell& shell() { return *shell_; }
  const LoopbackServer& server() const { return *server_; }
  // The per-run secret; the headless shell hands it to a test harness through a private file.
  const std::string& secret() const { return secret_; }

  // Runs the event loop until an exit is requested; answers the exit code.
  int run();
  // Asks the loop to end; false when the request cannot be delivered.
  bool request_exit(int exit_code);
  // Ends the loop once every page listening for kBeforeExitEvent has answered that its work is
  // saved, or after `wait` at the latest; the loop keeps serving the pages' calls meanwhile. Main
  // thread only; a request while one waits changes nothing. False when the loop cannot end.
  bool request_exit_after_saves(int exit_code, std::chrono::milliseconds wait);
  // Calls off an end that waits for the pages' saves, before the loop has been asked to end: the
  // program runs on. Main thread; false when no end waits or it has gone too far.
  bool call_off_exit();
  // True while an end waits for the pages' saves or the loop is ending. Main thread.
  bool ending() const { return ending_ != nullptr; }
  // A plugin ends the process before any window opens (a second copy handing over).
  void exit_before_windows(int exit_code) { early_exit_ = exit_code; }
  std::optional<int> early_exit() const { return early_exit_; }

  ExclusionSet& excluded_windows() { return excluded_; }

  // After the loop ends and the application is torn down, start-up runs this executable in
  // place of the process (an installed update).
  void restart_after_exit(std::filesystem::path executable) {
    std::lock_guard lock(restart_mutex_);
    restart_ = std::move(executable);
  }
  std::optional<std::filesystem::path> restart_executable() {
    std::lock_guard lock(restart_mutex_);
    return restart_;
  }

  // Runs `task` on the main thread once the configured windows exist (at once when they do). May be
  // called from any thread, and before the shell is there: a second copy may hand over that early.
  // True when it waits for the windows.
  bool post_after_windows(std::function<void()> task);

  // Runs `task` on the named lane's own thread, after every task given to that lane before it;
  // lanes overlap one another and the loop. For work that waits (a child's verdict, a file system
  // that may hang), so that the loop keeps serving every window meanwhile. A task must not touch
  // the shell. Tasks still queued when the loop ends run before the application goes.
  void run_off_loop(const std::string& lane, std::function<void()> task);

  // Sends a window event to every page that listens for it; `label` limits it to one window's pages.
  // Answers the connections it went to.
  std::vector<std::shared_ptr<Connection>> emit_event(const std::string& event, const json& payload,
                                                      const std::string* label = nullptr);

 private:
  friend class Builder;
  Status start_server();
  // False when the frame cannot be answered: the server then closes the socket.
  bool on_message(const std::shared_ptr<Connection>& connection, std::string_view frame, bool binary);
  void route(const std::shared_ptr<Connection>& connection, Invocation call);
  void dispatch(Invocation call);
  void run_framework_command(Invocation call);
  void first_turn();
  void on_window_event(const std::string& label, WindowEvent& event);
  void opened(const std::shared_ptr<Connection>& connection);
  void closed(const std::shared_ptr<Connection>& connection);
  void subscribe(const std::shared_ptr<Connection>& connection, const std::string& event, bool on);
  // A page asked before the end has answered, or gone; the last one ends the loop.
  void page_saved(const Connection* connection);
  void end_after_saves();

  AppContext context_;
  std::unique_ptr<Shell> shell_;
  // Before the states: a recording's capture thread, owned by a state, reads it until it ends.
  ExclusionSet excluded_;
  StateRegistry states_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
  SetupHandler setup_;
  WindowEventHandler window_event_;
  SocketClosedHandler socket_closed_;
  InvokeHandler invoke_;
  StartupFaults faults_;
  std::string secret_;
  std::optional<int> early_exit_;
  std::mutex windows_mutex_;
  bool windows_ready_ = false;
  std::vector<std::function<void()>> before_windows_;
  std::mutex restart_mutex_;
  std::optional<std::filesystem::path> restart_;

  struct Subscriber {
    std::weak_ptr<Connection> connection;
    std::set<std::string> events;
  };
  std::mutex subscribers_mutex_;
  std::map<const Connection*, Subscriber> subscribers_;

  // The end that waits for the pages' saves (main thread): the pages still to answer, and a
  // timer thread that ends the wait.
  struct Ending {
    int exit_code = 0;
    std::uint64_t round = 0;
    std::set<const Connection*> waiting;
    std::mutex mutex;
    std::condition_variable wake;
    bool over = false;
    std::thread timer;
  };
  std::unique_ptr<Ending> ending_;
  std::uint64_t ending_rounds_ = 0;
  void stop_ending_timer();

  // A serial worker: its thread takes the tasks in order until it is told to stop with none left.
  struct Lane {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks;
    bool stopping = false;
    std::thread thread;
  };
  std::mutex lanes_mutex_;
  std::map<std::string, std::unique_ptr<Lane>, std::less<>> lanes_;
  bool lanes_closed_ = false;
  void join_lanes();
  // Set once an end waits: until then a connection's end needs no word to the main thread.
  std::atomic<bool> ending_started_{false};

  std::unique_ptr<LoopbackServer> server_;
};

class Builder {
 public:
  Builder& plugin(std::unique_ptr<Plugin> plugin);
  template <class T>
  Builder& manage(std::shared_ptr<T> state) {
    states_.manage(std::move(state));
    return *this;
  }
  Builder& setup(SetupHandler handler);
  Builder& on_window_event(WindowEventHandler handler);
  Builder& on_socket_closed(SocketClosedHandler handler);
  Builder& invoke_handler(InvokeHandler handler);
  Builder& faults(StartupFaults faults);

  // Starts the plugins, then (unless one ends the process, as a second copy's hand-over does) makes
  // the shell and starts the loopback server; the windows come on the loop's first turn.
  Result<std::unique_ptr<App>> build(AppContext context, std::function<std::unique_ptr<Shell>()> make_shell);
  Result<std::unique_ptr<App>> build(AppContext context, std::unique_ptr<Shell> shell);

 private:
  std::vector<std::unique_ptr<Plugin>> plugins_;
  StateRegistry states_;
  SetupHandler setup_;
  WindowEventHandler window_event_;
  SocketClosedHandler socket_closed_;
  InvokeHandler invoke_;
  StartupFaults faults_;
};

// Runs `work` on a new thread with the given stack size and joins it at once.
Status run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> work);

}  // namespace pelko
