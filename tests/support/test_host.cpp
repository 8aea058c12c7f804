// A headless Pelko with a few extra commands for page tests of the transport: it starts like
// `pelko --headless` and prints the same two lines (address, secret file).
#include <unistd.h>

#include <iostream>

#include "config/app_config.h"
#include "config/embedded.h"
#include "framework/app.h"
#include "framework/shell_headless/headless_shell.h"
#include "lib/command_table.h"
#include "lib/startup.h"

using namespace pelko;

int main() {
  CommandTable extra;
  extra.add("test_echo", [](App&, const Invocation& call) -> Result<json> {
    auto text = arg<std::string>(call, "text");
    if (!text) return fail(text.error());
    return json{{"text", *text}, {"label", call.window_label}};
  });
  extra.add("test_fail", [](App&, const Invocation&) -> Result<json> { return fail("No recording in progress"); });
  extra.add("test_bytes", [](App&, const Invocation& call) -> Result<json> {
    if (!call.has_raw_body()) return fail("expected raw body");
    const std::string& bytes = std::get<std::string>(call.body);
    std::uint64_t sum = 0;
    for (unsigned char b : bytes) sum += b;
    return json{{"size", bytes.size()}, {"sum", sum}};
  });
  extra.add("test_quit", [](App& app, const Invocation&) -> Result<json> {
    app.request_exit(0);
    return nullptr;
  });

  Builder builder;
  configure(builder);
  builder.invoke_handler([extra](App& app, Invocation& call) { return extra.invoke(app, call) || invoke_handler(app, call); });
  AppContext context = build_app_context(embedded::page_assets);
  context.config.server_port = 0;
  context.config.identifier = "app.pelko.test-host-" + std::to_string(::getpid());
  auto app = builder.build(std::move(context), std::make_unique<HeadlessShell>());
  if (!app) {
    std::cerr << app.error() << std::endl;
    return 101;
  }
  auto secret = write_secret_file((*app)->secret(), "pelko-test-host");
  if (!secret) {
    std::cerr << secret.error() << std::endl;
    return 101;
  }
  std::cout << (*app)->server().origin() << "\n" << secret->string() << std::endl;
  int code = (*app)->run();
  std::filesystem::remove(*secret);
  return code;
}
