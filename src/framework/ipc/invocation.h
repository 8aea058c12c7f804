#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "framework/json.h"
#include "framework/result.h"

namespace pelko {

// One command call from a page: its name, its body (named JSON arguments or raw bytes), the
// calling window, and the answer, sent exactly once.
struct Invocation {
  std::string command;
  std::variant<json, std::string> body;  // json: the argument object; string: a raw byte body
  std::string window_label;
  // The calling socket (`Connection::id`), and the run token the page presented with the call, if
  // any: the label is the page's own claim, neither of these is.
  std::uint64_t connection_id = 0;
  std::string run_token;
  std::function<void(Result<json>)> answer;
  // Sends an event to the calling socket only (a download's progress); may be called from any
  // thread, before the answer.
  std::function<void(const std::string& event, const json& payload)> notify;

  bool has_raw_body() const { return std::holds_alternative<std::string>(body); }
};

// Rejection texts of the dispatch layer; only the case and the names they carry matter to callers.
std::string unknown_command_text(std::string_view command);
std::string missing_key_text(std::string_view command, std::string_view key);
std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view detail);
std::string raw_body_text(std::string_view command, std::string_view key);
std::string not_allowed_text(std::string_view command);

// Describes a JSON value as "integer `5`", "a string", ... for mismatch messages.
std::string describe_json(const json& value);

template <class T>
struct ArgTraits;

template <>
struct ArgTraits<std::string> {
  static Result<std::string> convert(const json& value) {
    if (value.is_string()) return value.get<std::string>();
    return fail("invalid type: " + describe_json(value) + ", expected a string");
  }
};

template <class Int>
Result<Int> convert_integer(const json& value, std::string_view expected) {
  if (value.is_number_integer()) {
    // Parsed non-negative numbers are unsigned; numbers built in code may be signed.
    if (value.is_number_unsigned()) {
      auto v = value.get<std::uint64_t>();
      if (std::cmp_greater(v, std::numeric_limits<Int>::max())) {
        return fail("invalid value: integer `" + std::to_string(v) + "`, expected " + std::string(expected));
      }
      return static_cast<Int>(v);
    }
    auto v = value.get<std::int64_t>();
    if (std::cmp_less(v, std::numeric_limits<Int>::min()) || std::cmp_greater(v, std::numeric_limits<Int>::max())) {
      return fail("invalid value: integer `" + std::to_string(v) + "`, expected " + std::string(expected));
    }
    return static_cast<Int>(v);
  }
  return fail("invalid type: " + describe_json(value) + ", expected " + std::string(expected));
}

template <>
struct ArgTraits<std::int64_t> {
  static Result<std::int64_t> convert(const json& value) { return convert_integer<std::int64_t>(value, "i64"); }
};

template <>
struct ArgTraits<std::int32_t> {
  static Result<std::int32_t> convert(const json& value) { return convert_integer<std::int32_t>(value, "i32"); }
};

// A window's position or size: any number that rounds to a signed 32-bit integer. Fractions are
// kept (logical pixels); what lies outside would wrap when the window system takes it.
Result<double> convert_i32_number(const json& value);

// Records are handed over as JSON; their own reader converts them and reports its own texts.
template <>
struct ArgTraits<json> {
  static Result<json> convert(const json& value) {
    if (value.is_null()) return fail("invalid type: null, expected a record");
    return value;
  }
};

// Reads one named argument; the first failing argument decides the command's rejection.
template <class T>
Result<T> arg(const Invocation& call, std::string_view key) {
  if (call.has_raw_body()) return fail(raw_body_text(call.command, key));
  const json& args = std::get<json>(call.body);
  if (!args.is_object()) return fail(missing_key_text(call.command, key));
  auto it = args.find(key);
  if (it == args.end()) return fail(missing_key_text(call.command, key));
  auto converted = ArgTraits<T>::convert(*it);
  if (!converted) return fail(invalid_args_text(call.command, key, converted.error()));
  return converted;
}

}  // namespace pelko
