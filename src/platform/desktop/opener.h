#pragma once

#include <string>

#include "framework/result.h"

namespace pelko {

// Opens an address with the desktop's default handler (xdg-open). The address is one argument
// of the new process, never shell text; the call does not wait for the handler.
Status open_with_default_handler(const std::string& address);

// Opens a folder as above, but waits a while for xdg-open's verdict, so that a desktop with
// nothing to open folders with is reported: the error is xdg-open's last message (or its exit
// status). An opener still running after the wait has started a handler and counts as done.
Status open_folder(const std::string& folder);

}  // namespace pelko
