#pragma once

#include "framework/config.h"

namespace pelko {

// The program's configuration, permission set, default icon and embedded page, fixed at build
// time. Pure construction: reads nothing from disk.
AppContext build_app_context(const AssetTable& assets);

// Framework commands the page may call, as "area:operation".
PermissionSet program_permissions();

}  // namespace pelko
