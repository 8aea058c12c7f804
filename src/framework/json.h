#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "framework/result.h"

namespace pelko {

// Objects read and written back keep their keys in ascending byte order.
using json = nlohmann::json;
// Files written in a fixed field order.
using ordered_json = nlohmann::ordered_json;

// Arrays and objects nest at most this deep in anything read: frames, arguments, files. Writing
// or copying a value recurses once per level, on whichever thread holds it.
inline constexpr int kMaxJsonDepth = 512;

// The one way text becomes JSON. A syntax error answers the reader's text; nesting deeper than
// kMaxJsonDepth answers "JSON nested deeper than 512 levels" and stops the parse there. `watch`,
// when given, sees every event of the parse as it happens (see json::parser_callback_t): a caller
// can keep what it needs from a text that then fails.
Result<json> parse_json(std::string_view text, const json::parser_callback_t& watch = nullptr);

}  // namespace pelko
