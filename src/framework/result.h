#pragma once

#include <expected>
#include <string>

namespace pelko {

// Every fallible operation answers a value or a plain error text; the page has no error codes.
template <class T>
using Result = std::expected<T, std::string>;

using Status = std::expected<void, std::string>;

inline std::unexpected<std::string> fail(std::string text) { return std::unexpected<std::string>(std::move(text)); }

// "message (os error N)": how operating-system failures read everywhere.
std::string os_error_text(int errno_value);

}  // namespace pelko
