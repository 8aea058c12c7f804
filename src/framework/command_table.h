#pragma once

#include <exception>
#include <functional>
#include <map>
#include <string>

#include "framework/app.h"
#include "framework/ipc/invocation.h"

namespace pelko {

// The lanes of the program's commands that run off the loop: the recordings folder's files, and
// the desktop's opener.
inline constexpr const char* kFilesLane = "files";
inline constexpr const char* kOpenerLane = "opener";

using CommandFn = std::function<Result<json>(App&, const Invocation&)>;

// The program's commands by exact name. Most run on the loop, one at a time with each other and
// the window handlers. A command that may wait (a child's verdict, a file system that may hang) is
// added with a lane instead: it runs on that lane, in order with the lane's other commands, and
// answers from there when it is done; it must not touch the windows.
class CommandTable {
 public:
  void add(std::string name, CommandFn run) { commands_.insert_or_assign(std::move(name), Entry{std::move(run), {}}); }
  void add_off_loop(std::string name, std::string lane, CommandFn run) {
    commands_.insert_or_assign(std::move(name), Entry{std::move(run), std::move(lane)});
  }
  bool contains(std::string_view name) const { return commands_.find(name) != commands_.end(); }
  // The lane a command runs on; empty for the loop and for unknown names.
  std::string lane_of(std::string_view name) const {
    auto it = commands_.find(name);
    return it == commands_.end() ? std::string() : it->second.lane;
  }

  // Runs a known command and answers the call, now or from its lane; false (call unanswered) for
  // any other name.
  bool invoke(App& app, Invocation& call) const {
    auto it = commands_.find(call.command);
    if (it == commands_.end()) return false;
    const Entry& entry = it->second;
    if (entry.lane.empty()) {
      call.answer(entry.run(app, call));
      return true;
    }
    app.run_off_loop(entry.lane, [&app, run = entry.run, call = std::move(call)] {
      try {
        call.answer(run(app, call));
      } catch (const std::exception& error) {
        call.answer(fail(error.what()));
      }
    });
    return true;
  }

 private:
  struct Entry {
    CommandFn run;
    std::string lane;
  };
  std::map<std::string, Entry, std::less<>> commands_;
};

// The answer of a command that returns nothing: null, or the failure.
inline Result<json> null_or(const Status& status) {
  if (!status) return fail(status.error());
  return json(nullptr);
}

}  // namespace pelko
