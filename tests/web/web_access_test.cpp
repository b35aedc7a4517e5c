// The request routine's own logic, against the fake client, which records the request
// and hands back a prepared reply.

#include "web/web_access.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/fake_http_client.h"
#include "tests/support/status_printer.h"

namespace signmaker {
namespace {

using fakes::FakeHttpClient;

// A reply with `headerLines` (each ended by "\r\n") after a 200 status line.
platform::HttpReply ReplyWith(const std::string& headerLines, const std::string& body = "") {
  // Fields are given in order: status, body bytes, then the raw header block. The blank line that
  // closes the block is appended after the given lines.
  return {200, BytesFromText(body), "HTTP/1.1 200 OK\r\n" + headerLines + "\r\n"};
}

// Every request below goes to this URL, which reappears as the value of the default Referer line.
constexpr std::string_view Url = "http://www.shop.test/p/make.php?x=1";

TEST(WebAccessRequest, HeaderCompletion) {
  struct Case {
    const char* name;
    Text headers;
    Text sent;
  };
  // Four defaults are appended in a fixed order: Referer, Accept, Accept-Language, Content-Type.
  // Each is added only if that exact name is absent. Content-Type is added even to a GET, and a
  // leading line break is added only when text precedes it.
  const Case cases[] = {
      {"no headers: the Referer line comes first, without a line break before it", "",
       "Referer: http://www.shop.test/p/make.php?x=1\r\nAccept: */*\r\nAccept-Language: zh-cn"
       "\r\nContent-Type: application/x-www-form-urlencoded"},
      {"the caller's lines first, the missing defaults after them", "X-A: 1\r\nAccept: text/html",
       "X-A: 1\r\nAccept: text/html\r\nReferer: http://www.shop.test/p/make.php?x=1"
       "\r\nAccept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded"},
      {"the name searches are case-sensitive",
       "referer: r\r\naccept-language: en\r\ncontent-type: text/plain",
       "referer: r\r\naccept-language: en\r\ncontent-type: text/plain"
       "\r\nReferer: http://www.shop.test/p/make.php?x=1\r\nAccept: */*\r\nAccept-Language: zh-cn"
       "\r\nContent-Type: application/x-www-form-urlencoded"},
      {"every line present: nothing is added",
       "Referer: r\r\nAccept: a\r\nAccept-Language: l\r\nContent-Type: t",
       "Referer: r\r\nAccept: a\r\nAccept-Language: l\r\nContent-Type: t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fake for each case, so sent holds only this call's request.
    FakeHttpClient client;
    Text headers = c.headers;
    // The completed header text is written back into headers, and the same text is what the client
    // received.
    WebAccess(Url, 0, {}, nullptr, nullptr, &headers, nullptr, false, nullptr, std::nullopt,
              nullptr, client);
    EXPECT_EQ(headers, c.sent);
    ASSERT_EQ(client.sent.size(), 1u);
    EXPECT_EQ(client.sent.back().headers, c.sent);
  }
}

TEST(WebAccessRequest, AgentChoice) {
  struct Case {
    const char* name;
    Text headers;
    Text agent;
  };
  // The search for User-Agent ignores case. Its value runs to the next line break and is trimmed.
  // When the line is last but not alone, the value is everything after the first colon of the
  // whole text, as the last row shows.
  const Case cases[] = {
      {"no User-Agent line", "X-A: 1", Text(DefaultUserAgent)},
      {"a User-Agent line followed by a line break", "User-Agent:  Foo \r\nX-A: 1", "Foo"},
      {"the search ignores case", "user-agent: Foo\r\nX-A: 1", "Foo"},
      {"the only line, without a line break after it", "user-agent: Foo", "Foo"},
      {"the last line: the value after the first colon of the whole text",
       "X-A: 1\r\nUser-Agent: Foo", "1\r\nUser-Agent: Foo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHttpClient client;
    Text headers = c.headers;
    WebAccess(Url, 0, {}, nullptr, nullptr, &headers, nullptr, false, nullptr, std::nullopt,
              nullptr, client);
    ASSERT_EQ(client.sent.size(), 1u);
    EXPECT_EQ(client.sent.back().agent, c.agent);
    EXPECT_EQ(client.sent.back().headers.find(c.headers), 0u) << "the caller's User-Agent line stays";
  }
}

TEST(WebAccessRequest, VerbAndBody) {
  struct Case {
    const char* name;
    int method;
    Text bodyText;
    Bytes bodyBytes;
    Text verb;
    std::optional<Bytes> sent;
    Bytes bodyBytesAfter;
  };
  const Bytes given = BytesFromText("b=2");
  // For POST, a non-empty bodyBytes outranks bodyText, and when bodyText is used the bytes sent
  // are written back into bodyBytes. Method 1 is POST. Every other value, negative included, gives
  // a GET, but only 0 leaves the body out.
  const Case cases[] = {
      {"GET sends no body and leaves bodyBytes alone", 0, "a=1", {}, "GET", std::nullopt, {}},
      {"POST takes bodyText and returns it in bodyBytes", 1, "a=1", {}, "POST",
       BytesFromText("a=1"), BytesFromText("a=1")},
      {"POST prefers bodyBytes over bodyText", 1, "a=1", given, "POST", given, given},
      {"POST with nothing sends an empty body", 1, "", {}, "POST", Bytes{}, {}},
      {"another method is a GET that carries the body", 2, "a=1", {}, "GET", BytesFromText("a=1"),
       BytesFromText("a=1")},
      {"a negative method too", -1, "a=1", {}, "GET", BytesFromText("a=1"), BytesFromText("a=1")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHttpClient client;
    Bytes bodyBytes = c.bodyBytes;
    WebAccess(Url, c.method, c.bodyText, nullptr, nullptr, nullptr, nullptr, false, &bodyBytes,
              std::nullopt, nullptr, client);
    ASSERT_EQ(client.sent.size(), 1u);
    EXPECT_EQ(client.sent.back().verb, c.verb);
    EXPECT_EQ(client.sent.back().body, c.sent);
    EXPECT_EQ(bodyBytes, c.bodyBytesAfter);
  }
}

TEST(WebAccessRequest, UrlSwitchesAndProxy) {
  struct Case {
    const char* name;
    Text url;
    bool noRedirect;
    std::optional<Text> proxy;
    Text host;
    int port;
    Text path;
    bool secure;
  };
  // Host names come back lower-cased. An https scheme in any letter case gives TLS on port 443,
  // and a missing scheme means plain http on port 80. The proxy optional is passed on as given,
  // even when it is empty.
  const Case cases[] = {
      {"plain http with a port, redirects followed", "http://Img.Shop.test:8080/p/re86.php?a=1", false,
       std::nullopt, "img.shop.test", 8080, "/p/re86.php?a=1", false},
      {"https in capitals gets TLS and port 443", "HTTPS://s.test/a/b?c=1", true, std::nullopt,
       "s.test", 443, "/a/b?c=1", true},
      {"no scheme is plain http; an empty proxy is still supplied", "shop.test/a", false, Text(),
       "shop.test", 80, "/a", false},
      {"a proxy address", "http://h.test/x", false, Text("127.0.0.1:3128"), "h.test", 80, "/x",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHttpClient client;
    WebAccess(c.url, 0, {}, nullptr, nullptr, nullptr, nullptr, c.noRedirect, nullptr, c.proxy,
              nullptr, client);
    ASSERT_EQ(client.sent.size(), 1u);
    EXPECT_EQ(client.sent.back().url.host, c.host);
    EXPECT_EQ(client.sent.back().url.port, c.port);
    EXPECT_EQ(client.sent.back().url.path, c.path);
    EXPECT_EQ(client.sent.back().url.secure, c.secure);
    // followRedirects is always the opposite of the noRedirect argument.
    EXPECT_EQ(client.sent.back().followRedirects, !c.noRedirect);
    EXPECT_EQ(client.sent.back().proxy, c.proxy);
  }
}

TEST(WebAccessReply, HeaderScan) {
  struct Case {
    const char* name;
    std::string headerLines;
    Text location;
    Text replyCookies;
  };
  // Location and Content-Location both feed the location output, and the last such line wins. Each
  // Set-Cookie value is cut at its first semicolon and joined to the others with "; ".
  const Case cases[] = {
      {"Location is taken, cookies joined with \"; \"",
       "Location: /next\r\nSet-Cookie: a=1; path=/\r\nSet-Cookie: b=2; path=/\r\n", "/next",
       "a=1; b=2"},
      {"a later Location line wins, Content-Location counts too",
       "Location: /first\r\nContent-Location: /x\r\n", "/x", ""},
      {"a cookie without attributes is kept", "Set-Cookie: sid=42\r\n", "", "sid=42"},
      {"the name searches are case-sensitive", "location: /l\r\nset-cookie: a=1; path=/\r\n", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHttpClient client;
    // A default-constructed Status marks the send as succeeded, so the prepared reply is what the
    // routine reads.
    client.sendAnswer.status = {};
    client.sendAnswer.reply = ReplyWith(c.headerLines, "body");
    Text location, replyCookies, replyHeaders;
    const Bytes body = WebAccess(Url, 0, {}, nullptr, &replyCookies, nullptr, &location, false,
                                 nullptr, std::nullopt, &replyHeaders, client);
    EXPECT_EQ(body, BytesFromText("body"));
    EXPECT_EQ(replyHeaders, *client.sendAnswer.reply.rawHeaders);
    EXPECT_EQ(replyCookies, c.replyCookies);
    EXPECT_EQ(location, c.location.empty() ? replyHeaders : c.location)
        << "without a Location line it holds the reply headers";
  }
}

TEST(WebAccessReply, LocationIsNotClearedFirst) {
  FakeHttpClient client;
  client.sendAnswer.status = {};
  client.sendAnswer.reply = ReplyWith("X-A: 1\r\n");
  // With no Location line in the reply and no replyHeaders output requested, a non-empty location
  // keeps its prior value.
  Text location = "kept";
  WebAccess(Url, 0, {}, nullptr, nullptr, nullptr, &location, false, nullptr, std::nullopt,
            nullptr, client);
  EXPECT_EQ(location, "kept");
}

TEST(WebAccessReply, HeaderBlockLimit) {
  const Text spaces(5000, ' ');
  struct Case {
    const char* name;
    std::optional<Text> raw;
    Text replyHeaders;
  };
  // The status line, the "X: " prefix and the closing line breaks take 24 bytes, so 4975 filler
  // bytes make the block 4,999 bytes long. tooLong holds a Location line that must not be read
  // once the block is discarded.
  const Text fits = "HTTP/1.1 200 OK\r\nX: " + Text(4999 - 24, 'v') + "\r\n\r\n";
  const Text tooLong = "HTTP/1.1 200 OK\r\nLocation: /x\r\nX: " + Text(4985, 'v') + "\r\n\r\n";
  ASSERT_EQ(fits.size(), 4999u);
  ASSERT_EQ(tooLong.size(), 5023u);
  // A block is kept only if it and a terminating zero fit in 5,000 bytes, so 4,999 bytes is the
  // largest that fits. A longer or absent block leaves 5,000 spaces, and a zero byte inside ends
  // the block early.
  const Case cases[] = {
      {"4,999 bytes fit", fits, fits},
      {"5,000 bytes and more leave the spaces", tooLong, spaces},
      {"exactly 5,000 bytes need the zero too", fits + "x", spaces},
      {"no reply leaves the spaces", std::nullopt, spaces},
      {"the block ends at a zero byte", Text("HTTP/1.1 200 OK\r\n\r\n\0junk", 24),
       "HTTP/1.1 200 OK\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHttpClient client;
    client.sendAnswer = {{}, {200, {}, c.raw}};
    Text location, replyHeaders;
    WebAccess(Url, 0, {}, nullptr, nullptr, nullptr, &location, false, nullptr, std::nullopt,
              &replyHeaders, client);
    EXPECT_EQ(replyHeaders, c.replyHeaders);
    EXPECT_EQ(location, c.replyHeaders) << "no Location line is found in the spaces";
  }
}

TEST(WebAccessCookies, SuppliedOrLeftOut) {
  struct Case {
    const char* name;
    std::optional<Text> cookies;
    bool useCookieStore;
    bool cookieLine;
    std::optional<Text> cookiesAfter;
    Text replyCookiesAfter;
  };
  // With cookies left out, the store is used and replyCookies are joined with "; ". When cookies
  // are supplied, replyCookies are joined with a bare semicolon. The reply's cookies are then
  // merged in front of the supplied ones, and a reply cookie replaces a supplied one of the same
  // name (b=2 gives way to b=3).
  const Case cases[] = {
      {"left out: the cookie store applies, nothing is merged", std::nullopt, true, false,
       std::nullopt, "b=3; c=4"},
      {"supplied empty: no store, no Cookie line, the reply's cookies kept", Text(), false, false,
       Text("b=3; c=4"), "b=3;c=4"},
      {"supplied: sent, then merged", Text("a=1; b=2"), false, true, Text("b=3; c=4; a=1"),
       "b=3;c=4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHttpClient client;
    client.sendAnswer.status = {};
    client.sendAnswer.reply = ReplyWith("Set-Cookie: b=3; path=/\r\nSet-Cookie: c=4; HttpOnly\r\n");
    std::optional<Text> cookies = c.cookies;
    Text replyCookies;
    WebAccess(Url, 0, {}, &cookies, &replyCookies, nullptr, nullptr, false, nullptr, std::nullopt,
              nullptr, client);
    ASSERT_EQ(client.sent.size(), 1u);
    EXPECT_EQ(client.sent.back().useCookieStore, c.useCookieStore);
    // The routine's own Cookie line follows the caller's headers after a line break.
    EXPECT_EQ(client.sent.back().headers.find("\r\nCookie: a=1; b=2") != Text::npos, c.cookieLine);
    EXPECT_EQ(cookies, c.cookiesAfter);
    EXPECT_EQ(replyCookies, c.replyCookiesAfter);
  }
}

TEST(WebAccessCookies, FailedRequestStillMergesSuppliedCookies) {
  FakeHttpClient client;  // no reply at all
  // The merge runs even with no reply at all. The repeated a keeps its first value, the space
  // inside s's value is dropped, and the cookie whose value is deleted is removed.
  std::optional<Text> cookies = Text("a=1; s=x y; a=2; gone=deleted");
  platform::Status status;
  EXPECT_TRUE(WebAccess(Url, 1, "q=1", &cookies, nullptr, nullptr, nullptr, false, nullptr, std::nullopt,
                        nullptr, client, &status)
                  .empty());
  EXPECT_EQ(cookies, Text("a=1; s=xy"));
  // The reason travels beside the empty body.
  EXPECT_EQ(status.Code(), platform::StatusCode::CannotConnect);
}

// What the caller's parameters hold after a failed request: all as they were when the
// request could not even be opened; when it failed after that, what a reply without
// headers leaves (the sent header text, the body filled, the spaces of no reply
// headers, the cookies merged).
TEST(WebAccessFailures, ParametersChangeOnlyOnceTheRequestWasOpened) {
  const Text noReplyHeaders(5000, ' ');
  // Once opened, the outputs hold what the send produced: the completed headers ending in the
  // Cookie line, the posted bytes, the spaces of no reply, and the deduplicated cookies.
  // replyCookies end empty because no Set-Cookie line came back.
  const struct {
    const char* name;
    bool opened;
    std::optional<Text> cookies;
    Text replyCookies, headers, location, replyHeaders;
    Text bodyBytes;
  } cases[] = {
      {"not opened", false, Text("a=1; a=2"), "old", "X-A: 1", "", "old", ""},
      {"opened, then failed", true, Text("a=1"), "",
       "X-A: 1\r\nReferer: http://www.shop.test/p/make.php?x=1\r\nAccept: */*\r\nAccept-Language: zh-cn"
       "\r\nContent-Type: application/x-www-form-urlencoded\r\nCookie: a=1; a=2",
       noReplyHeaders, noReplyHeaders, "q=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHttpClient client;
    // The second argument tells the fake whether the request counts as opened before it fails.
    client.QueueSendFailure(platform::Status::CannotConnect("failed"), c.opened);
    std::optional<Text> cookies = Text("a=1; a=2");
    Text replyCookies = "old", headers = "X-A: 1", location, replyHeaders = "old";
    Bytes bodyBytes;
    platform::Status status;
    // Both cases return an empty body; only the caller's outputs differ between them.
    EXPECT_TRUE(WebAccess(Url, 1, "q=1", &cookies, &replyCookies, &headers, &location, false, &bodyBytes,
                          std::nullopt, &replyHeaders, client, &status)
                    .empty());
    EXPECT_EQ(status.Code(), platform::StatusCode::CannotConnect);
    EXPECT_EQ(cookies, c.cookies);
    EXPECT_EQ(replyCookies, c.replyCookies);
    EXPECT_EQ(headers, c.headers);
    EXPECT_EQ(location, c.location);
    EXPECT_EQ(replyHeaders, c.replyHeaders);
    EXPECT_EQ(TextFromBytes(bodyBytes), c.bodyBytes);
  }
}

}  // namespace
}  // namespace signmaker
