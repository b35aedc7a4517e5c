// URLs taken apart for the HTTP clients: what a request connects to, and the Host line
// and port that the scheme's own port leaves out.
#include "platform/url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace signmaker::platform {
namespace {

TEST(Url, UrlsAndWhereTheyGo) {
  EXPECT_TRUE(IsHttpUrl("http://a/"));
  EXPECT_TRUE(IsHttpUrl("HTTPS://a/"));
  EXPECT_TRUE(IsHttpUrl("a.example/x"));
  EXPECT_FALSE(IsHttpUrl("ftp://a/"));
  EXPECT_FALSE(IsHttpUrl("file:///etc/passwd"));
  EXPECT_EQ(AuthorityOf("http://www.vobta.example/p/x.php"), "www.vobta.example:80");
  EXPECT_EQ(AuthorityOf("https://a.example/x"), "a.example:443");
  EXPECT_EQ(AuthorityOf("http://127.0.0.1:8080?x"), "127.0.0.1:8080");
  EXPECT_EQ(AuthorityOf("http://[::1]:8080/x"), "[::1]:8080");  // what a client library reports back
}

TEST(Url, ParsesHttpAndHttpsUrls) {
  struct Case {
    const char* url;
    bool parsed;
    bool secure;
    const char* host;
    int port;
    const char* path;
  };
  const Case cases[] = {
      {"http://www.vobta.example/p/x.php", true, false, "www.vobta.example", 80, "/p/x.php"},
      {"HTTPS://Download.example/vink.zip", true, true, "Download.example", 443, "/vink.zip"},
      {"http://127.0.0.1:8080?x=1", true, false, "127.0.0.1", 8080, "?x=1"},
      {"https://h.example:/a#f", true, true, "h.example", 443, "/a#f"},
      {"h.example/a", true, false, "h.example", 80, "/a"},
      {"http://h.example", true, false, "h.example", 80, ""},
      {"ftp://h.example/a", false, false, "", 0, ""},
      {"http://h.example:0/", false, false, "", 0, ""},
      {"http://h.example:65536/", false, false, "", 0, ""},
      {"http://h.example:99999999999/", false, false, "", 0, ""},
      {"http://h.example:8o/", false, false, "", 0, ""},
      {"http://user@h.example/", false, false, "", 0, ""},
      {"http:///a", false, false, "", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const std::optional<Url> url = ParseUrl(c.url);
    ASSERT_EQ(url.has_value(), c.parsed);
    if (!url) continue;
    EXPECT_EQ(url->secure, c.secure);
    EXPECT_EQ(url->host, c.host);
    EXPECT_EQ(url->port, c.port);
    EXPECT_EQ(url->path, c.path);
  }
}

// A port that is no port (the request routine's 0 for "web:abc") is the scheme's own;
// the Host line names a port only when it is another.
TEST(Url, TheSchemesOwnPort) {
  struct Case {
    bool secure;
    int port;
    int connected;
    const char* authority;
    const char* hostLine;
    const char* origin;
  };
  const Case cases[] = {
      {false, 80, 80, "h:80", "h", "http://h:80"},
      {false, 0, 80, "h:80", "h", "http://h:80"},
      {true, 0, 443, "h:443", "h", "https://h:443"},
      {true, 70000, 443, "h:443", "h", "https://h:443"},
      {false, 443, 443, "h:443", "h:443", "http://h:443"},
      {true, 80, 80, "h:80", "h:80", "https://h:80"},
      {false, 8080, 8080, "h:8080", "h:8080", "http://h:8080"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.origin) + " from port " + std::to_string(c.port));
    const Url url{c.secure, "h", c.port, "/"};
    EXPECT_EQ(url.Port(), c.connected);
    EXPECT_EQ(url.Authority(), c.authority);
    EXPECT_EQ(url.HostLine(), c.hostLine);
    EXPECT_EQ(url.Origin(), c.origin);
  }
}

}  // namespace
}  // namespace signmaker::platform
