// Base64 for data URLs.
#include <gtest/gtest.h>

#include <string>

#include "framework/base64.h"

namespace pelko {
namespace {

TEST(Base64, Rfc4648TestVectors) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [bytes, encoded] : cases) EXPECT_EQ(base64_encode(bytes), encoded) << bytes;
}

TEST(Base64, HighBytesAndTheLastTwoLettersOfTheAlphabet) {
  const std::pair<std::string, const char*> cases[] = {
      {std::string("\x00", 1), "AA=="},
      {std::string("\x00\x00\x00", 3), "AAAA"},
      {"\xFF\xFF\xFF", "////"},
      {"\xFB\xEF\xBE", "++++"},
      {"\xFB\xFF", "+/8="},
      {"\x14\xFB\x9C\x03\xD9\x7E", "FPucA9l+"},
      {"\xFF\xD8\xFF\xE0", "/9j/4A=="},
  };
  for (const auto& [bytes, encoded] : cases) EXPECT_EQ(base64_encode(bytes), encoded);
}

TEST(Base64, DecodesWhatItEncodesAndRefusesWhatIsNotBase64) {
  for (const char* bytes : {"", "f", "fo", "foo", "foob", "fooba", "foobar", "\xFB\xFF", "\xFF\xD8\xFF\xE0"}) {
    EXPECT_EQ(base64_decode(base64_encode(bytes)), std::string(bytes));
  }
  for (const char* text : {"Zg", "Zg=", "Z===", "Zm9v!A==", "=m9v", "Zg==Zg==", "Zm 9"}) {
    EXPECT_EQ(base64_decode(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace pelko
