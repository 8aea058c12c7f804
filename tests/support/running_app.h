#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "app/startup.h"
#include "config/app_config.h"
#include "config/embedded.h"
#include "framework/app.h"
#include "framework/shell_headless/headless_shell.h"
#include "lib/commands.h"
#include "support/commands.h"

namespace pelko::test {

// An application on the headless shell whose event loop runs on a thread of its own, with the
// commands a test registers; pages are played by WsClient.
class RunningApp {
 public:
  // `extend` adds plugins and states of the test's own.
  explicit RunningApp(CommandTable commands, std::function<void(AppContext&)> adjust = {}, bool program = false,
                      std::function<void(Builder&)> extend = {})
      : commands_(std::move(commands)) {
    AppContext context = test_context();
    if (adjust) adjust(context);
    Builder builder;
    // The program's plugins, states and handlers, with the test's commands before its own.
    if (program) configure(builder);
    if (extend) extend(builder);
    builder.invoke_handler([this, program](App& app, Invocation& call) {
      return commands_.invoke(app, call) || (program && invoke_handler(app, call));
    });
    auto app = builder.build(std::move(context), std::make_unique<HeadlessShell>());
    if (!app) throw std::runtime_error(app.error());
    app_ = std::move(*app);
    loop_ = std::thread([this] {
      exit_code_ = app_->run();
      ended_ = true;
    });
  }

  // The program itself on the headless shell.
  static std::unique_ptr<RunningApp> program(CommandTable extra = {}) {
    return std::make_unique<RunningApp>(std::move(extra), nullptr, true);
  }

  ~RunningApp() {
    if (loop_.joinable()) {
      while (!ended_ && !app_->request_exit(0)) std::this_thread::yield();
      loop_.join();
    }
  }

  // Runs `work` on the loop's thread and waits for it.
  template <class F>
  auto on_loop(F work) -> decltype(work(std::declval<App&>())) {
    using R = decltype(work(std::declval<App&>()));
    std::promise<R> done;
    app_->shell().post([&] {
      if constexpr (std::is_void_v<R>) {
        work(*app_);
        done.set_value();
      } else {
        done.set_value(work(*app_));
      }
    });
    return done.get_future().get();
  }

  // Waits for the loop to end by itself; the exit code, or nothing after `timeout`.
  std::optional<int> wait_for_exit(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!ended_ && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!ended_) return std::nullopt;
    loop_.join();
    return exit_code_;
  }

  App& app() { return *app_; }
  std::uint16_t port() const { return app_->server().port(); }
  const std::string& secret() const { return app_->secret(); }

 private:
  CommandTable commands_;
  std::unique_ptr<App> app_;
  std::thread loop_;
  int exit_code_ = -1;
  std::atomic<bool> ended_{false};
};

}  // namespace pelko::test
