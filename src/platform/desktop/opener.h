#pragma once

#include <string>

#include "framework/result.h"

namespace pelko {

// Opens an address with the desktop's default handler (xdg-open). The address is one argument
// of the new process, never shell text; the call does not wait for the handler.
Status open_with_default_handler(const std::string& address);

}  // namespace pelko
