#include <algorithm>

#include "framework/config.h"

namespace pelko {

bool PermissionSet::allows(std::string_view command) const {
  return std::find(granted.begin(), granted.end(), command) != granted.end();
}

}  // namespace pelko
