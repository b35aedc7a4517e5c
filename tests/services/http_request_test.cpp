/*
 * Checks ReadRequestHead, which reads a request head up to its empty line and returns a
 * HeadReading holding either an HttpRequest or a status with a problem text. Accepted heads give
 * the method, path, query, lower-cased host without its port, content length and whether to keep
 * the connection. Refused ones give 400 for malformed syntax, 501 for a chunked body and 505 for
 * an unsupported version. Header and Param then look values up by name.
 */
#include "services/http_request.h"

#include <gtest/gtest.h>

namespace signmaker::services {
namespace {

TEST(HttpRequestTest, ReadsWhatTheServicesRouteBy) {
  struct Case {
    std::string head;
    std::string method, path, query, host;
    std::uint64_t contentLength;
    bool keepAlive;
  };
  // Keeping the connection follows the version: HTTP/1.1 keeps it unless a Connection token, in
  // any case and anywhere in a list, says close, while HTTP/1.0 closes unless it says keep-alive.
  // A head without Content-Length reads as length 0, and an absolute target without a path gets
  // "/".
  const Case cases[] = {
      {"GET /fcg-bin/cgi_get_portrait.fcg?uins=509183726 HTTP/1.1\r\nHost: portrait.qq.example\r\n\r\n", "GET",
       "/fcg-bin/cgi_get_portrait.fcg", "uins=509183726", "portrait.qq.example", 0, true},
      // Host names in any case and with a port; bare LF line ends; blanks around values.
      {"POST /p/re119.php HTTP/1.1\nHOST:  WWW.Vobta.Example:8080 \nContent-Length: 12\n\n", "POST", "/p/re119.php",
       "", "www.vobta.example", 12, true},
      {"GET /vink.zip HTTP/1.1\r\nHost: [::1]:80\r\nConnection: keep-alive, Close\r\n\r\n", "GET", "/vink.zip", "",
       "[::1]", 0, false},
      // An absolute target names the host; HTTP/1.0 needs no Host line and closes.
      {"GET http://Download.Signmaker.example/vink.zip HTTP/1.0\r\n\r\n", "GET", "/vink.zip", "",
       "download.signmaker.example", 0, false},
      {"GET http://download.signmaker.example?x=1 HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", "GET", "/", "x=1",
       "download.signmaker.example", 0, true},
      // The same length twice is one length.
      {"POST /f/re81.php HTTP/1.1\r\nHost: a\r\nContent-Length: 5\r\ncontent-length: 5\r\n\r\n", "POST",
       "/f/re81.php", "", "a", 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    const HeadReading reading = ReadRequestHead(c.head);
    // Streaming the problem text shows why a head meant to pass was refused, and ASSERT ends the
    // case before the dereference below.
    ASSERT_TRUE(reading.request) << reading.problem;
    const HttpRequest& request = *reading.request;
    EXPECT_EQ(request.method, c.method);
    EXPECT_EQ(request.path, c.path);
    EXPECT_EQ(request.query, c.query);
    EXPECT_EQ(request.host, c.host);
    EXPECT_EQ(request.contentLength, c.contentLength);
    EXPECT_EQ(request.keepAlive, c.keepAlive);
  }
}

TEST(HttpRequestTest, RefusesHeadsItCannotServeWithTheirStatus) {
  const std::string host = "Host: a.example\r\n";
  struct Case {
    std::string head;
    int status;
  };
  // Each head is well formed except for the one fault noted. A length that is negative, overflows,
  // or is given twice with different values is refused rather than guessed at.
  const Case cases[] = {
      {"GET /x HTTP/1.1\r\n" + host, 400},                               // no empty line at the end
      {"GET  /x HTTP/1.1\r\n" + host + "\r\n", 400},                     // two blanks
      {"GET /x\r\n" + host + "\r\n", 400},                               // no version
      {"GE(T /x HTTP/1.1\r\n" + host + "\r\n", 400},                     // no token
      {"GET x HTTP/1.1\r\n" + host + "\r\n", 400},                       // no path
      {"GET ftp://a/x HTTP/1.1\r\n" + host + "\r\n", 400},               // another scheme
      {"GET /x HTTP/1.1\r\n\r\n", 400},                                  // no Host line
      {"GET /x HTTP/1.1\r\n" + host + host + "\r\n", 400},               // two
      {"GET /x HTTP/1.1\r\nHost: a b\r\n\r\n", 400},                     // no host name
      {"GET /x HTTP/1.1\r\nHost: a:8o\r\n\r\n", 400},                    // no port
      {"GET /x HTTP/1.1\r\n" + host + "Bad Name: 1\r\n\r\n", 400},       // blank in a name
      {"GET /x HTTP/1.1\r\n" + host + "X-A: 1\r\n folded\r\n\r\n", 400}, // folded line
      {"GET /x HTTP/1.1\r\n" + host + "X-A: 1\x01\r\n\r\n", 400},        // control character
      {"GET /x HTTP/1.1\r\n" + host + "X-A: 1\r2\r\n\r\n", 400},         // a lone CR
      {"POST /x HTTP/1.1\r\n" + host + "Content-Length: -1\r\n\r\n", 400},
      {"POST /x HTTP/1.1\r\n" + host + "Content-Length: 99999999999999999999999\r\n\r\n", 400},
      {"POST /x HTTP/1.1\r\n" + host + "Content-Length: 1\r\nContent-Length: 2\r\n\r\n", 400},
      {"POST /x HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n", 501},
      {"GET /x HTTP/2.0\r\n" + host + "\r\n", 505},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    const HeadReading reading = ReadRequestHead(c.head);
    EXPECT_FALSE(reading.request);
    EXPECT_EQ(reading.status, c.status);
    // Every refusal carries a reason as well as its status.
    EXPECT_FALSE(reading.problem.empty());
  }
}

TEST(HttpRequestTest, HeadersAndParametersAreFoundByName) {
  const HeadReading reading = ReadRequestHead(
      "GET /fcg-bin/cgi_get_portrait.fcg?a=1&uins=5%30%39&uins=2&bad=%G HTTP/1.1\r\nHost: h\r\n"
      "content-type: text/plain\r\nRange: bytes=0-9\r\n\r\n");
  ASSERT_TRUE(reading.request) << reading.problem;
  const HttpRequest& request = *reading.request;
  // Header matches names whatever their case, and an absent header reads as an empty string, as an
  // absent parameter does below.
  EXPECT_EQ(request.Header("Content-Type"), "text/plain");
  EXPECT_EQ(request.Header("RANGE"), "bytes=0-9");
  EXPECT_EQ(request.Header("Cookie"), "");
  // A broken escape anywhere in the query leaves every parameter unread.
  EXPECT_EQ(request.Param("uins"), "");

  const HeadReading clean = ReadRequestHead("GET /f?a=1&uins=5%30%39&uins=2 HTTP/1.1\r\nHost: h\r\n\r\n");
  ASSERT_TRUE(clean.request);
  // %30 and %39 decode to 0 and 9, giving 509; of the two uins values the first is returned, not
  // 2.
  EXPECT_EQ(clean.request->Param("uins"), "509");
  EXPECT_EQ(clean.request->Param("b"), "");
}

}  // namespace
}  // namespace signmaker::services
