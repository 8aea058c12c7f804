#pragma once

#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <variant>

#include "app/startup.h"
#include "config/app_config.h"
#include "config/embedded.h"
#include "framework/app.h"
#include "framework/shell_headless/headless_shell.h"
#include "lib/commands.h"

namespace pelko::test {

// The program's context under an identifier of its own, so that its single-instance socket
// meets neither a running Pelko nor another test.
inline AppContext test_context() {
  static int counter = 0;
  AppContext context = build_app_context(embedded::page_assets);
  context.config.identifier = "app.pelko.test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
  context.config.server_port = 0;
  return context;
}

// A configured application on the headless shell, with its windows created, whose commands a
// test calls directly on its own thread (standing in for the event loop).
inline std::unique_ptr<App> make_app(std::unique_ptr<HeadlessShell> shell = std::make_unique<HeadlessShell>()) {
  Builder builder;
  configure(builder);
  auto app = builder.build(test_context(), std::move(shell));
  if (!app) throw std::runtime_error(app.error());
  for (const auto& options : (*app)->context().config.windows) (void)(*app)->shell().create_window(options);
  return std::move(*app);
}

// Calls one program command as the dispatcher would and waits for its answer, which a command off
// the loop sends from its lane; unknown names answer the dispatcher's text.
inline Result<json> invoke_and_wait(App& app, const std::string& command, std::variant<json, std::string> body,
                                    const std::string& label) {
  auto answered = std::make_shared<std::promise<Result<json>>>();
  Invocation invocation;
  invocation.command = command;
  invocation.body = std::move(body);
  invocation.window_label = label;
  // Each window as one socket of its own.
  invocation.connection_id = std::hash<std::string>{}(label);
  invocation.answer = [answered](Result<json> result) { answered->set_value(std::move(result)); };
  if (!invoke_handler(app, invocation)) return fail(unknown_command_text(command));
  auto answer = answered->get_future();
  if (answer.wait_for(std::chrono::seconds(60)) != std::future_status::ready) return fail("no answer");
  return answer.get();
}

inline Result<json> call(App& app, const std::string& command, json args = json::object(),
                         const std::string& label = "main") {
  return invoke_and_wait(app, command, std::move(args), label);
}

// The same with a raw byte body.
inline Result<json> call_raw(App& app, const std::string& command, std::string bytes,
                             const std::string& label = "main") {
  return invoke_and_wait(app, command, std::move(bytes), label);
}

}  // namespace pelko::test
