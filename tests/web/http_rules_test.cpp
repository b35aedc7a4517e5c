// The rules both HTTP clients keep alike, one table each; the same tables run in both
// trees.
#include "platform/http_rules.h"
#include "tests/support/status_printer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace signmaker::platform::http {
namespace {

// The accepted hosts hold only letters, digits, dots, hyphens and underscores. Each rejected one
// adds a space, a tab, a URL delimiter, "@", a backslash, a bracket, "%", DEL, a byte above 0x7F
// or a NUL. The NUL case is built with an explicit length of 3, since a string made from the
// literal alone would stop at the NUL.
TEST(HttpRules, HostNamesThatCannotChangeTheUrl) {
  const struct {
    std::string host;
    bool plain;
  } cases[] = {
      {"www.vobta.example", true},
      {"127.0.0.1", true},
      {"a-b_c.example", true},
      {"", false},
      {"a b", false},
      {"a\tb", false},
      {"host:80", false},
      {"a/b", false},
      {"a?b", false},
      {"a#b", false},
      {"user@host", false},
      {"a\\b", false},
      {"[::1]", false},
      {"a%20b", false},
      {"a\x7f", false},
      {"\xC0\xA4.example", false},  // bytes above 0x7F: neither client takes them alike
      {std::string("a\0b", 3), false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsPlainHost(c.host), c.plain) << c.host;
}

// Spaces around the digits are allowed, but signs and inner spaces are not. At most 18 digits are
// taken: 999999999999999999 passes, while 1000000000000000000 fails although it fits in 64 bits.
// Values past 2^31 keep their full 64-bit size.
TEST(HttpRules, ContentLengthIsDigitsAlone) {
  const struct {
    const char* value;
    std::optional<std::int64_t> length;
  } cases[] = {
      {"0", 0},
      {"5000000", 5000000},
      {" 42 ", 42},
      {"2147483648", 2147483648LL},
      {"999999999999999999", 999999999999999999LL},
      {"1000000000000000000", std::nullopt},  // 19 digits
      {"18446744073709551617", std::nullopt},
      {"", std::nullopt},
      {"-5", std::nullopt},
      {"+5", std::nullopt},
      {"12a", std::nullopt},
      {"1 2", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ContentLengthValue(c.value), c.length) << c.value;
}

// An empty path becomes "/" and a missing leading slash is added. Space, tab and DEL become
// escapes in capital hex, and the fragment is dropped. Bytes above 0x7F are escaped only when
// encodeHighBytes is set.
TEST(HttpRules, RequestTargets) {
  const struct {
    const char* path;
    bool encodeHighBytes;
    const char* target;
  } cases[] = {
      {"/p/re86.php?id=7", false, "/p/re86.php?id=7"},
      {"", false, "/"},
      {"x.jpg", false, "/x.jpg"},
      {"/a b\tc", false, "/a%20b%09c"},
      {"/a#frag", false, "/a"},
      {"/\xD6\xD0?q=\xD6\xD0", false, "/\xD6\xD0?q=\xD6\xD0"},
      {"/\xD6\xD0?q=\xD6\xD0", true, "/%D6%D0?q=%D6%D0"},
      {"/\x7f", false, "/%7F"},
  };
  for (const auto& c : cases) EXPECT_EQ(RequestTargetOf(c.path, c.encodeHighBytes), c.target) << c.path;
}

TEST(HttpRules, StatusLinesAndHeaderValues) {
  EXPECT_EQ(StatusOfLine("HTTP/1.1 206 Partial Content\r\n"), 206);
  EXPECT_EQ(StatusOfLine("HTTP/1.0 404"), 404);
  EXPECT_EQ(StatusOfLine("http/1.1 200 OK"), 200);
  // Only a three-digit code after an "HTTP/" version, matched in any case, counts; every other
  // line gives 0.
  for (const char* line : {"", "HTTP/1.1", "HTTP/1.1 20", "HTTP/1.1 2000 x", "HTTP/1.1 abc", "ICY 200 OK", "200 OK"}) {
    EXPECT_EQ(StatusOfLine(line), 0) << line;
  }
  // A name matches only as a whole and in any case, and the first matching line wins (12, not the
  // later 13). Surrounding spaces are trimmed, and an empty value gives "" rather than nullopt.
  const std::string headers =
      "HTTP/1.1 200 OK\r\ncontent-length:  12 \r\nX-Content-Length: 99\r\nContent-Length: 13\r\nEmpty:\r\n\r\n";
  EXPECT_EQ(HeaderValueOf(headers, "Content-Length"), "12");
  EXPECT_EQ(HeaderValueOf(headers, "Empty"), "");
  EXPECT_EQ(HeaderValueOf(headers, "Content"), std::nullopt);
  EXPECT_EQ(HeaderValueOf(headers, "Location"), std::nullopt);
}

TEST(HttpRules, RoutesTakeOnlyWholeEntries) {
  // Of the nine entries only the first and last are kept. An empty entry, too few or too many
  // fields, port 0 or 65536, or a space in the host drops that entry without dropping the rest.
  const std::vector<Route> routes = ParseRoutes(
      "www.vobta.example:80:127.0.0.1:8080,,bad,a:1:b,a:0:b:1,a:1:b:65536,a b:1:b:2,"
      "download.signmaker.example:80:127.0.0.1:9:extra,portrait.qq.example:80:localhost:81");
  ASSERT_EQ(routes.size(), 2u);
  EXPECT_EQ(routes[0].host, "www.vobta.example");
  EXPECT_EQ(routes[0].port, 80);
  EXPECT_EQ(routes[0].connectHost, "127.0.0.1");
  EXPECT_EQ(routes[0].connectPort, 8080);
  EXPECT_EQ(routes[1].host, "portrait.qq.example");
  EXPECT_EQ(routes[1].connectHost, "localhost");
  EXPECT_EQ(routes[1].connectPort, 81);
  EXPECT_TRUE(ParseRoutes("").empty());
}

TEST(HttpRules, ReasonsSayWhatHappened) {
  EXPECT_EQ(TimedOut(std::chrono::seconds(60)).Reason(), "timed out after 60 s");
  EXPECT_EQ(TimedOut(std::chrono::milliseconds(1500)).Reason(), "timed out after 1.5 s");
  EXPECT_EQ(CutShort(50, 100).Reason(), "reply cut short after 50 bytes of 100");
  EXPECT_EQ(CutShort(50, std::nullopt).Code(), StatusCode::CutShort);
  EXPECT_EQ(BodyTooLarge().Code(), StatusCode::TooLarge);
  EXPECT_EQ(HeadersTooLarge().Code(), StatusCode::TooLarge);
  EXPECT_EQ(RedirectRefused().Code(), StatusCode::RedirectRefused);
  EXPECT_EQ(CannotConnect("a:80", "refused").Reason(), "cannot connect to a:80 (refused)");
}

}  // namespace
}  // namespace signmaker::platform::http
