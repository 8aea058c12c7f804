#pragma once

#include <nlohmann/json.hpp>

namespace pelko {

// Objects read and written back keep their keys in ascending byte order.
using json = nlohmann::json;
// Files written in a fixed field order.
using ordered_json = nlohmann::ordered_json;

}  // namespace pelko
