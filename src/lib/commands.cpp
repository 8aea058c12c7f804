#include "lib/command_table.h"

namespace pelko {

const CommandTable& program_commands() {
  static const CommandTable table = [] {
    CommandTable t;
    return t;
  }();
  return table;
}

bool invoke_handler(App& app, Invocation& call) { return program_commands().invoke(app, call); }

}  // namespace pelko
