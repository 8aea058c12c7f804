#include "framework/json.h"

#include <string>

namespace pelko {

namespace {

struct TooDeep {};

}  // namespace

Result<json> parse_json(std::string_view text, const json::parser_callback_t& watch) {
  auto limit = [&watch](int depth, json::parse_event_t event, json& parsed) {
    bool opens = event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
    // `depth` counts the containers around this one.
    if (opens && depth >= kMaxJsonDepth) throw TooDeep{};
    return watch ? watch(depth, event, parsed) : true;
  };
  try {
    return json::parse(text, limit);
  } catch (const TooDeep&) {
    return fail("JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  } catch (const json::exception& error) {
    return fail(error.what());
  }
}

}  // namespace pelko
