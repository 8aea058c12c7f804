#pragma once

#include <functional>
#include <map>
#include <string>

#include "framework/app.h"
#include "framework/ipc/invocation.h"

namespace pelko {

using CommandFn = std::function<Result<json>(App&, const Invocation&)>;

// The program's commands by exact name.
class CommandTable {
 public:
  void add(std::string name, CommandFn run) { commands_.insert_or_assign(std::move(name), std::move(run)); }
  bool contains(std::string_view name) const { return commands_.find(name) != commands_.end(); }

  // Runs a known command and answers the call; false (call unanswered) for any other name.
  bool invoke(App& app, Invocation& call) const {
    auto it = commands_.find(call.command);
    if (it == commands_.end()) return false;
    call.answer(it->second(app, call));
    return true;
  }

 private:
  std::map<std::string, CommandFn, std::less<>> commands_;
};

// The answer of a command that returns nothing: null, or the failure.
inline Result<json> null_or(const Status& status) {
  if (!status) return fail(status.error());
  return json(nullptr);
}

}  // namespace pelko
