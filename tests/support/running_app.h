#pragma once

#include <functional>
#include <memory>
#include <thread>

#include "config/app_config.h"
#include "config/embedded.h"
#include "framework/app.h"
#include "framework/shell_headless/headless_shell.h"
#include "lib/command_table.h"

namespace pelko::test {

// An application on the headless shell whose event loop runs on a thread of its own, with the
// commands a test registers; pages are played by WsClient.
class RunningApp {
 public:
  explicit RunningApp(CommandTable commands, std::function<void(AppContext&)> adjust = {})
      : commands_(std::move(commands)) {
    AppContext context = build_app_context(embedded::page_assets);
    context.config.server_port = 0;
    if (adjust) adjust(context);
    Builder builder;
    builder.invoke_handler([this](App& app, Invocation& call) { return commands_.invoke(app, call); });
    auto app = builder.build(std::move(context), std::make_unique<HeadlessShell>());
    if (!app) throw std::runtime_error(app.error());
    app_ = std::move(*app);
    loop_ = std::thread([this] { exit_code_ = app_->run(); });
  }

  ~RunningApp() {
    while (!app_->request_exit(0) && loop_.joinable()) std::this_thread::yield();
    loop_.join();
  }

  App& app() { return *app_; }
  std::uint16_t port() const { return app_->server().port(); }
  const std::string& secret() const { return app_->secret(); }

 private:
  CommandTable commands_;
  std::unique_ptr<App> app_;
  std::thread loop_;
  int exit_code_ = -1;
};

}  // namespace pelko::test
