// A headless Pelko with a few extra commands for page tests of the transport: it starts like
// `pelko --headless` and prints the same two lines (address, secret file).
#include <iostream>

#include "commands.h"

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
  builder.invoke_handler(
      [extra](App& app, Invocation& call) { return extra.invoke(app, call) || invoke_handler(app, call); });
  auto app = builder.build(test::test_context(), std::make_unique<HeadlessShell>());
  if (!app) {
    std::cerr << app.error() << std::endl;
    return 101;
  }
  auto code = run_headless(**app, "pelko-test-host");
  if (!code) {
    std::cerr << code.error() << std::endl;
    return 101;
  }
  return *code;
}
