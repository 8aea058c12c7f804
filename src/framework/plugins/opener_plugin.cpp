#include "framework/plugins/opener_plugin.h"

#include "framework/command_table.h"

namespace pelko {

bool OpenerPlugin::handle(App& app, Invocation& call) {
  if (!call.command.starts_with("opener:")) return false;
  // Revealing waits for the opener's verdict: off the loop, like the program's own command.
  app.run_off_loop(kOpenerLane, [this, call] { call.answer(run(call)); });
  return true;
}

Result<json> OpenerPlugin::run(const Invocation& call) {
  const std::string& cmd = call.command;
  if (cmd == "opener:open_url") {
    auto url = arg<std::string>(call, "url");
    if (!url) return fail(url.error());
    if (!options_.allowed || !options_.allowed(*url)) return fail(not_allowed_text(cmd));
    return null_or(options_.open_url(*url));
  }
  if (cmd == "opener:reveal_item_in_dir") {
    auto path = arg<std::string>(call, "path");
    if (!path) return fail(path.error());
    return null_or(options_.reveal(*path));
  }
  return fail(unknown_command_text(cmd));
}

}  // namespace pelko
