/*
 * Checks TextBetween and HeaderValue through tables of cases, each run under SCOPED_TRACE.
 * TextBetween returns the text between a left and a right delimiter. HeaderValue returns what
 * follows the first colon of a header line. An empty expected result stands for no match.
 */
#include "web/text_between.h"

#include <gtest/gtest.h>

#include <string>

namespace signmaker {
namespace {

TEST(TextBetween, Cases) {
  struct Case {
    const char* name;
    std::string text, left, right;
    int start;
    bool caseSensitive;
    std::string result;
  };
  // Each row gives the text, both delimiters, the start position, the case flag and the expected
  // result. For example, "&1&2&" searched from start 2 skips the leading ampersand and yields "2".
  // The placeholder rows show "#引号" inside a delimiter matching a double quote in the text.
  const Case cases[] = {
      {"version between ampersands", "a&6.4&b", "&", "&", 1, false, "6.4"},
      {"no delimiters", "x", "&", "&", 1, false, ""},
      {"left at the very end", "ab&", "&", "&", 1, false, ""},
      {"right right after left", "a&&b", "&", "&", 1, false, ""},
      {"right only before left", "b]a[", "[", "]", 1, false, ""},
      {"picture path", "<img src=\"../pic/1.jpg\">", "../", "\">", 1, false, "pic/1.jpg"},
      {"placeholder for quotes", "a=\"v\"", "#引号", "#引号", 1, false, "v"},
      {"placeholder inside a delimiter", "<a href=\"x\">", "href=#引号", "#引号>", 1, false, "x"},
      {"case ignored by default", "ABC", "a", "c", 1, false, "B"},
      {"case kept when asked", "ABC", "a", "c", 1, true, ""},
      {"start position", "&1&2&", "&", "&", 2, false, "2"},
      {"empty right", "abc", "a", "", 1, false, ""},
      {"empty left", "abc&d", "", "&", 1, false, "abc"},
      {"two-byte text between", "[中文]", "[", "]", 1, false, "中文"},
      {"delimiter never matched inside a character", "丄x]", "A", "]", 1, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TextBetween(c.text, c.left, c.right, c.start, c.caseSensitive), c.result);
  }
}

TEST(TextBetween, DefaultsAreStartOneAndCaseInsensitive) {
  // With only three arguments, start and case sensitivity fall back to 1 and insensitive. So
  // "User-Agent:" matches "User-agent:", and the space before the value is kept.
  EXPECT_EQ(TextBetween("User-agent: x\r\n", "User-Agent:", "\r\n"), " x");
}

TEST(HeaderValue, Cases) {
  struct Case {
    std::string text, value;
  };
  // The text is split at the first colon only, so "A: b: c" keeps "b: c". Text with no colon, or
  // nothing after it, gives an empty value. Spaces and the paired \xA1 bytes around the value are
  // trimmed, but a leading tab is not.
  const Case cases[] = {
      {"Location: /a/b", "/a/b"},
      {"A: b: c", "b: c"},
      {"Key:", ""},
      {"no colon", ""},
      {"", ""},
      {"Key:\xA1\xA1 v \xA1\xA1", "v"},
      {"Key:\tv", "\tv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(HeaderValue(c.text), c.value);
  }
}

}  // namespace
}  // namespace signmaker
