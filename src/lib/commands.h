#pragma once

#include "framework/app.h"
#include "framework/command_table.h"
#include "framework/ipc/invocation.h"

namespace pelko {

// The command table of the program, with every command built so far.
const CommandTable& program_commands();

// The dispatcher installed at start-up.
bool invoke_handler(App& app, Invocation& call);

}  // namespace pelko
