#include "framework/ipc/invocation.h"

#include <cmath>

namespace pelko {

std::string unknown_command_text(std::string_view command) { return "command " + std::string(command) + " not found"; }

std::string missing_key_text(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " missing required key " + std::string(key);
}

std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view detail) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(detail);
}

std::string raw_body_text(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " expected a value for key " + std::string(key) +
         " but received a bytes payload";
}

std::string not_allowed_text(std::string_view command) { return std::string(command) + " not allowed"; }

std::string describe_json(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case json::value_t::string:
      return "string " + value.dump();
    case json::value_t::array:
      return "a sequence";
    case json::value_t::object:
      return "a map";
    default:
      return "a value";
  }
}

Result<double> convert_i32_number(const json& value) {
  if (value.is_number_integer()) {
    auto integer = convert_integer<std::int32_t>(value, "i32");
    if (!integer) return fail(integer.error());
    return static_cast<double>(*integer);
  }
  if (!value.is_number_float()) return fail("invalid type: " + describe_json(value) + ", expected i32");
  double rounded = std::round(value.get<double>());
  // NaN fails both comparisons.
  if (!(rounded >= std::numeric_limits<std::int32_t>::min() && rounded <= std::numeric_limits<std::int32_t>::max())) {
    return fail("invalid value: " + describe_json(value) + ", expected i32");
  }
  return value.get<double>();
}

}  // namespace pelko
