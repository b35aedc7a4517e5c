// Reading UTF-8. The code conversions of both backends, the services' form values and
// the skin file rely on where a sequence ends and whether it is a character.
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace signmaker {
namespace {

TEST(Utf8, TellsUtf8FromOtherBytes) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"plain ASCII", true},
      {"\xE4\xB8\xAD\xE6\x96\x87", true},  // two Chinese characters
      {"\xF0\x9F\x98\x80", true},          // outside the BMP
      {"\xD6\xD0\xCE\xC4", false},         // the same two characters in GBK
      {"\xE4\xB8", false},                 // cut short
      {"\xC0\xAF", false},                 // overlong
      {"\xE0\x80\xAF", false},             // overlong in three bytes
      {"\xED\xA0\x80", false},             // a surrogate
      {"\xF4\x90\x80\x80", false},         // past U+10FFFF
      {"\x80", false},
  };
  for (const auto& [bytes, utf8] : cases) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(IsUtf8(bytes), utf8);
  }
}

// Where a sequence ends decides how many "?" a conversion writes for it.
TEST(Utf8, ReadsOneSequenceAtATime) {
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t at;
    std::size_t length;
    char32_t point;  // checked when valid
    bool valid;
    bool cutOff;
  };
  const Case cases[] = {
      {"ASCII", "a", 0, 1, U'a', true, false},
      {"two bytes", "\xC3\xA9", 0, 2, U'\u00E9', true, false},
      {"three bytes, not the first", "a\xE4\xB8\xAD", 1, 3, U'\u4E2D', true, false},
      {"four bytes", "\xF0\x9F\x98\x80", 0, 4, U'\U0001F600', true, false},
      {"a continuation byte alone", "\x80z", 0, 1, 0, false, false},
      {"a lead byte that never starts one", "\xF8\x88\x80\x80\x80", 0, 1, 0, false, false},
      {"cut off at the end", "\xE4\xB8", 0, 1, 0, false, true},
      {"a lead byte last", "ab\xE4", 2, 1, 0, false, true},
      {"broken before the end", "\xE4\xB8z", 0, 1, 0, false, false},
      {"an overlong form takes its whole length", "\xE0\x80\xAFz", 0, 3, 0, false, false},
      {"a surrogate takes its whole length", "\xED\xA0\x80", 0, 3, 0, false, false},
      {"past U+10FFFF takes its whole length", "\xF4\x90\x80\x80", 0, 4, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Utf8Char read = DecodeUtf8(c.bytes, c.at);
    EXPECT_EQ(read.length, c.length);
    EXPECT_EQ(read.valid, c.valid);
    EXPECT_EQ(read.cutOff, c.cutOff);
    if (c.valid) {
      EXPECT_EQ(read.point, c.point);
    }
  }
}

}  // namespace
}  // namespace signmaker
