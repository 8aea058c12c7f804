#pragma once

#include <cstddef>
#include <string_view>

namespace pelko {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view bytes);

// The text without the Unicode White_Space characters at either end (U+3000 and U+0085 included;
// U+200B and U+FEFF are not white space).
std::string_view trim_white_space(std::string_view text);

// The first `count` Unicode scalar values of UTF-8 text (not bytes, not UTF-16 units).
std::string_view first_scalars(std::string_view text, std::size_t count);

}  // namespace pelko
