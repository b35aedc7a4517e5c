// The case of ASCII letters and blanks; bytes outside ASCII stay as they are.
#include "text/ascii.h"

#include <gtest/gtest.h>

namespace signmaker {
namespace {

TEST(Ascii, ComparesLettersWithoutCase) {
  struct Case {
    std::string_view text;
    std::string_view other;
    bool equal;      // EqualsNoCase(text, other)
    bool startsWith; // StartsWithNoCase(text, other)
  };
  const Case cases[] = {
      {"Content-Type: x", "content-type:", false, true},
      {"HTTPS://a/", "https://", false, true},
      {"Host", "hOST", true, true},
      {"", "", true, true},
      {"ab", "abc", false, false},
      {"[b", "{b", false, false},          // 0x5B and 0x7B differ by 0x20 but are no letters
      {"\xC1\xD6", "\xE1\xD6", false, false},  // neither are bytes outside ASCII
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + std::string(c.other));
    EXPECT_EQ(EqualsNoCase(c.text, c.other), c.equal);
    EXPECT_EQ(StartsWithNoCase(c.text, c.other), c.startsWith);
  }
}

// The percent escapes of a form and the \u escapes of a reply are read with it.
TEST(Ascii, HexDigits) {
  const std::pair<char32_t, int> cases[] = {
      {U'0', 0}, {U'9', 9}, {U'a', 10}, {U'F', 15},
      {U'/', -1}, {U':', -1}, {U'@', -1}, {U'G', -1}, {U'g', -1},
      {U'\uFF10', -1},  // a full-width digit is no hexadecimal digit
      {0xD6, -1},       // nor is a GBK byte
  };
  for (const auto& [c, value] : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c));
    EXPECT_EQ(HexDigitValue(c), value);
  }
}

TEST(Ascii, TrimsBlanksAtBothEndsOnly) {
  EXPECT_EQ(Trimmed(" \t 1 2\r\n"), "1 2");
  EXPECT_EQ(Trimmed("\r\n \t"), "");
  EXPECT_EQ(Trimmed("\xA1\xA1x"), "\xA1\xA1x");  // a full-width space is no blank here
}

}  // namespace
}  // namespace signmaker
