// The UTF-8 check of text read from files.
#include <gtest/gtest.h>

#include <string>

#include "lib/unicode_text.h"

namespace pelko {
namespace {

TEST(Utf8, WellFormedOnly) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"plain", true},
      {"caf\xC3\xA9 \xE5\x90\x8D \xF0\x9F\x98\x80", true},
      {"\xF4\x8F\xBF\xBF", true},       // U+10FFFF
      {"\xED\x9F\xBF", true},           // U+D7FF
      {"Caf\xE9", false},               // Latin-1
      {"\xC0\xAF", false},              // overlong "/"
      {"\xE0\x80\xAF", false},          // overlong "/"
      {"\xED\xA0\x80", false},          // a surrogate
      {"\xF4\x90\x80\x80", false},      // above U+10FFFF
      {"\xF0\x9F\x98", false},          // cut short
      {"\x80", false},                  // a lone continuation byte
      {"\xF8\x88\x80\x80\x80", false},  // five bytes
  };
  for (const auto& [bytes, valid] : cases) EXPECT_EQ(is_valid_utf8(bytes), valid) << bytes;
}

}  // namespace
}  // namespace pelko
