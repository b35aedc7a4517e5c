// The request routine and the libcurl client against servers on loopback: what
// reaches the server, and what comes back when the server misbehaves.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/cancelling_http_client.h"
#include "platform/http.h"
#include "tests/support/http_client_traits.h"
#include "tests/support/scripted_http_server.h"
#include "tests/support/self_signed_tls_server.h"
#include "tests/support/status_printer.h"
#include "web/web_access.h"

namespace signmaker {
namespace {

using testing::HttpResponse;
using testing::ScriptedHttpServer;
using testing::ScriptedReply;
using testing::SelfSignedTlsServer;

constexpr auto ArrivalLimit = std::chrono::seconds(10);
// Five thousand spaces are what the request routine leaves in its reply-header and location
// outputs when no header block came back. Each failure case below compares against this value.
const Text NoReplyHeaders(5000, ' ');

// Shortens the time limits of every transfer while a test that stalls runs.
class ShortTimeLimit {
 public:
  // Connect, whole-transfer and stall limits all take the same value, so every phase of a stalled
  // transfer ends within it. The one-second default suits the silent and trickling servers.
  explicit ShortTimeLimit(std::chrono::milliseconds limit = std::chrono::seconds(1)) {
    platform::HttpTimeLimits limits;
    limits.connect = limits.whole = limits.stall = limit;
    platform::HttpClient::Default().SetTimeLimits(limits);
  }
  // Resets the default client to a default-constructed set of limits. Without this, one case's
  // short limits would carry over into later cases that share that client.
  ~ShortTimeLimit() { platform::HttpClient::Default().SetTimeLimits({}); }
};

// The Host value the server should see: the loopback address plus the server's port.
Text HostOf(const ScriptedHttpServer& server) { return "127.0.0.1:" + std::to_string(server.Port()); }

TEST(WebAccessOnTheWire, FormPostIsSentExactly) {
  ScriptedHttpServer server;
  const Text url = server.Url("/p/re86.php?id=7");
  // A short encoded form and a body of 1100 KiB are both posted. The large one shows that no
  // Expect line is added even for a big body.
  for (const Text& form : {Text("text=%E4%B8%AD&s=1"), Text(1100 * 1024, 'x')}) {
    SCOPED_TRACE(form.size());
    server.Enqueue(HttpResponse(200, "", "reply"));
    Text headers;
    // Method 1 is POST. The headers pointer receives the header text the routine actually sent,
    // completed with its default lines.
    const Bytes body = WebAccess(url, 1, form, nullptr, nullptr, &headers);
    EXPECT_EQ(TextFromBytes(body), "reply");
    EXPECT_EQ(headers, "Referer: " + url +
                           "\r\nAccept: */*\r\nAccept-Language: zh-cn"
                           "\r\nContent-Type: application/x-www-form-urlencoded");
    const auto requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    // No Expect line, even for a long body, and no Accept line of the client's own.
    EXPECT_EQ(requests.back().head,
              testing::ExpectedSendHead("POST /p/re86.php?id=7 HTTP/1.1", HostOf(server), Text(DefaultUserAgent),
                                        headers, std::to_string(form.size())));
    EXPECT_EQ(requests.back().body, form);
  }
}

TEST(WebAccessOnTheWire, MethodsAndCallerHeaders) {
  struct Case {
    const char* name;
    int method;
    Text headers;
    Text requestLine;
    std::optional<Text> contentLength;
    Text body;
  };
  // Method 0 is a GET sent without body or Content-Length. Method 2 is still a GET, but it carries
  // the body and its length. Caller lines, including one with an empty value, go out unchanged.
  const Case cases[] = {
      {"GET sends no body", 0, "", "GET /m HTTP/1.1", std::nullopt, ""},
      {"another method: GET with the body", 2, "", "GET /m HTTP/1.1", Text("3"), "a=1"},
      {"the caller's Accept line and a line with an empty value are sent",
       0, "Accept: text/html\r\nX-Empty:\r\nUser-Agent: Mine/1.0", "GET /m HTTP/1.1",
       std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedHttpServer server;
    server.Enqueue(HttpResponse(200));
    Text headers = c.headers;
    WebAccess(server.Url("/m"), c.method, "a=1", nullptr, nullptr, &headers);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests.front();
    EXPECT_EQ(request.RequestLine(), c.requestLine);
    EXPECT_EQ(request.Header("Content-Length"), c.contentLength);
    EXPECT_EQ(request.body, c.body);
    // The header text reaches the server whole and in order, and nothing else but
    // Host, User-Agent and Content-Length is added.
    const std::optional<std::string> agent =
        c.headers.find("User-Agent") == Text::npos ? std::optional<std::string>(DefaultUserAgent) : std::nullopt;
    // The default agent is expected only when the caller's text has no User-Agent line; otherwise
    // only the caller's line is present.
    EXPECT_EQ(request.head, testing::ExpectedSendHead(c.requestLine, HostOf(server), agent, headers, c.contentLength));
  }
}

TEST(WebAccessOnTheWire, CookieStoreOnlyWhenNoCookiesAreSupplied) {
  ScriptedHttpServer server;
  const Text url = server.Url("/c");
  // Four replies for four calls; only the first and third set a cookie.
  server.Enqueue(HttpResponse(200, "Set-Cookie: kept=1; path=/\r\n"));
  server.Enqueue(HttpResponse(200));
  server.Enqueue(HttpResponse(200, "Set-Cookie: other=2; path=/\r\n"));
  server.Enqueue(HttpResponse(200));

  WebAccess(url);  // the store keeps kept=1
  WebAccess(url);  // and sends it
  // An engaged but empty optional counts as supplied cookies. The store is bypassed for this call,
  // and the reply's Set-Cookie lands in cookies instead of the store.
  std::optional<Text> cookies = Text();
  WebAccess(url, 0, {}, &cookies);  // neither sends kept=1 nor keeps other=2
  EXPECT_EQ(cookies, Text("other=2"));
  WebAccess(url);

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 4u);
  // Request 0 found no stored cookie yet, and request 2 bypassed the store. Requests 1 and 3 show
  // kept=1 survived the supplied-cookie call untouched.
  EXPECT_EQ(requests[0].Header("Cookie"), std::nullopt);
  EXPECT_EQ(requests[1].Header("Cookie"), Text("kept=1"));
  EXPECT_EQ(requests[2].Header("Cookie"), std::nullopt);
  EXPECT_EQ(requests[3].Header("Cookie"), Text("kept=1"));

  // Supplied cookies go out in the routine's own Cookie line.
  server.Enqueue(HttpResponse(200, "Set-Cookie: other=deleted; path=/\r\n"));
  WebAccess(url, 0, {}, &cookies);
  EXPECT_EQ(server.Requests().back().Header("Cookie"), Text("other=2"));
  // The reply marks other as deleted, so the merge removes it and leaves cookies empty.
  EXPECT_EQ(cookies, Text());
}

TEST(WebAccessOnTheWire, Redirects) {
  for (const bool noRedirect : {false, true}) {
    SCOPED_TRACE(noRedirect ? "not followed" : "followed");
    ScriptedHttpServer server;
    server.Enqueue(HttpResponse(302, "Location: /final\r\n", "moved"));
    // The final reply ends its lines with bare line feeds.
    server.Enqueue("HTTP/1.1 200 OK\nX-Final: 1\nContent-Length: 4\nConnection: close\n\nhere");
    Text location, replyHeaders;
    // Both location and replyHeaders are collected to compare what each redirect mode reports.
    const Bytes body = WebAccess(server.Url("/start"), 0, {}, nullptr, nullptr, nullptr, &location,
                                 noRedirect, nullptr, std::nullopt, &replyHeaders);
    if (noRedirect) {
      EXPECT_EQ(TextFromBytes(body), "moved");
      // When the redirect is not followed, the 302 body and its Location value come back, and the
      // server sees a single request.
      EXPECT_EQ(location, "/final");
      EXPECT_EQ(server.Requests().size(), 1u);
    } else {
      EXPECT_EQ(TextFromBytes(body), "here");
      // The final reply's bare line feeds come back as CRLF pairs in the reply-header block.
      EXPECT_EQ(replyHeaders,
                "HTTP/1.1 200 OK\r\nX-Final: 1\r\nContent-Length: 4\r\nConnection: close\r\n\r\n");
      // The final reply has no Location line, so the location output holds the whole reply-header
      // block instead.
      EXPECT_EQ(location, replyHeaders);
      ASSERT_EQ(server.Requests().size(), 2u);
      EXPECT_EQ(server.Requests()[1].RequestLine(), "GET /final HTTP/1.1");
    }
  }
}

TEST(WebAccessOnTheWire, ProxyCarriesPlainHttpOnly) {
  ScriptedHttpServer proxy;
  proxy.Enqueue(HttpResponse(200, "", "via proxy"));
  const Text address = "127.0.0.1:" + std::to_string(proxy.Port());
  // The proxy address is passed as the tenth argument. A plain http request is sent to the proxy
  // rather than to the named host.
  const Bytes body = WebAccess("http://shop.example:8080/p/x.php?a=1", 1, "q=1", nullptr, nullptr,
                               nullptr, nullptr, false, nullptr, address);
  EXPECT_EQ(TextFromBytes(body), "via proxy");
  ASSERT_EQ(proxy.Requests().size(), 1u);
  const auto request = proxy.Requests().front();
  // Through the proxy, the request line carries the full URL, while Host still names the target
  // host and port.
  EXPECT_EQ(request.RequestLine(), "POST http://shop.example:8080/p/x.php?a=1 HTTP/1.1");
  EXPECT_EQ(request.Header("Host"), Text("shop.example:8080"));
  EXPECT_EQ(request.Header("Proxy-Connection"), std::nullopt);
  EXPECT_EQ(request.body, "q=1");

  // An https request goes straight to its host (whose certificate then fails it).
  SelfSignedTlsServer tls;
  ASSERT_TRUE(tls.Ready());
  Text replyHeaders;
  // An https URL bypasses the proxy and goes to its host directly. The self-signed certificate
  // fails that attempt, so the body is empty and the proxy still counts one request.
  EXPECT_TRUE(WebAccess(tls.Url("/"), 0, {}, nullptr, nullptr, nullptr, nullptr, false, nullptr,
                        address, &replyHeaders)
                  .empty());
  EXPECT_EQ(replyHeaders, NoReplyHeaders);
  EXPECT_EQ(proxy.Requests().size(), 1u);
}

TEST(WebAccessOnTheWire, UntrustedCertificateFailsTheRequest) {
  SelfSignedTlsServer tls;
  ASSERT_TRUE(tls.Ready());
  // Supplied cookies with a repeated name: the merge after the failed request keeps only the
  // first, a=1.
  std::optional<Text> cookies = Text("a=1; a=2");
  Text location, replyHeaders;
  platform::Status status;
  const Bytes body = WebAccess(tls.Url("/secret"), 1, "q=1", &cookies, nullptr, nullptr, &location, false, nullptr,
                               std::nullopt, &replyHeaders, platform::HttpClient::Default(), &status);
  // An untrusted certificate is reported as CannotConnect; no separate code marks it.
  EXPECT_EQ(status.Code(), platform::StatusCode::CannotConnect) << status.Reason();
  EXPECT_TRUE(body.empty());
  EXPECT_EQ(replyHeaders, NoReplyHeaders);
  EXPECT_EQ(location, NoReplyHeaders);
  EXPECT_EQ(cookies, Text("a=1"));
}

// Every way a request fails, with the same code on both clients: through the request
// routine (whose body is then empty and whose reply headers are the spaces), and through
// the plain GET.
TEST(HttpFailures, EachFailureHasItsReason) {
  using platform::StatusCode;
  // The server repeats this 64 KiB block to build a body with no length and no end.
  const std::string block(65536, 'z');
  std::string chunk;
  // Each chunk's size line, 400 in hex, equals the 1024 bytes that follow it, so the chunked
  // stream stays well formed while it grows without end.
  for (int i = 0; i < 64; ++i) chunk += "400\r\n" + std::string(1024, 'c') + "\r\n";
  constexpr std::size_t Endless = std::size_t{256} << 20;  // what the server would send at most
  struct Case {
    const char* name;
    ScriptedReply reply;
    StatusCode code;
    // Long enough for the size limits to act first on loopback; far shorter than a trickle.
    std::chrono::milliseconds limit = std::chrono::seconds(10);
  };
  // Each reply is served twice below: once to the POST through the request routine, once to the
  // plain GET. Both must report the same code.
  const Case cases[] = {
      {"the server closes without a reply", {""}, StatusCode::BadReply},
      {"the server closes in the middle of the body",
       {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst part"}, StatusCode::CutShort},
      // Held for an hour: a client that kept no limit would hold the test past its own.
      {"the server stays silent", {"", std::chrono::hours(1)}, StatusCode::TimedOut, std::chrono::seconds(1)},
      {"a body without end", {"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", {}, false, block, Endless},
       StatusCode::TooLarge},
      {"a chunked body without end",
       {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", {}, false, chunk, Endless},
       StatusCode::TooLarge},
      {"a body one byte past the limit",
       {"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(platform::ReplyBodyLimit + 1) + "\r\n\r\n", {},
        false, std::string(platform::ReplyBodyLimit + 1, 'b'), 1},
       StatusCode::TooLarge},
      // Bounded far lower: WinInet reads a header block whole before its caller sees any
      // of it, and on Wine it takes time that grows with the square of the lines.
      {"header lines far past the limit",
       {"HTTP/1.1 200 OK\r\n", {}, false, "X-More: " + std::string(1000, 'h') + "\r\n", std::size_t{1} << 20},
       StatusCode::TooLarge},
      {"a body that trickles",
       {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n", {}, false, {}, 0, std::string(100, 't'),
        std::chrono::milliseconds(100)},
       StatusCode::TimedOut, std::chrono::seconds(1)},
      {"headers that trickle",
       {"HTTP/1.1 200 OK\r\n", {}, false, {}, 0, "X-Slow: " + std::string(100, 's'), std::chrono::milliseconds(100)},
       StatusCode::TimedOut, std::chrono::seconds(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The limit is set before either request and reset when the iteration ends.
    const ShortTimeLimit limit(c.limit);
    ScriptedHttpServer server;
    server.Enqueue(c.reply);
    server.Enqueue(c.reply);
    Text location, replyHeaders;
    platform::Status status;
    // Whatever the failure, the body comes back empty, and both the reply-header and location
    // outputs hold the spaces of no reply.
    const Bytes posted = WebAccess(server.Url("/f"), 1, "q=1", nullptr, nullptr, nullptr, &location, false, nullptr,
                                   std::nullopt, &replyHeaders, platform::HttpClient::Default(), &status);
    EXPECT_EQ(status.Code(), c.code) << status.Reason();
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(replyHeaders, NoReplyHeaders);
    EXPECT_EQ(location, NoReplyHeaders);

    platform::HttpReply reply;
    // The plain GET gives status 0 and no body even when a status line or part of a body had
    // arrived, so a partial reply is not handed back.
    status = platform::HttpClient::Default().Get(server.Url("/pic"), &reply);
    EXPECT_EQ(status.Code(), c.code) << status.Reason();
    EXPECT_TRUE(reply.body.empty());
    EXPECT_EQ(reply.status, 0);
  }

  SCOPED_TRACE("a refused connection");
  // The server is destroyed when its block ends, so nothing listens on its port and connecting to
  // it is refused.
  int closedPort = 0;
  {
    ScriptedHttpServer gone;
    closedPort = gone.Port();
  }
  const Text closed = "http://127.0.0.1:" + std::to_string(closedPort) + "/";
  Text replyHeaders;
  platform::Status status;
  EXPECT_TRUE(WebAccess(closed, 0, {}, nullptr, nullptr, nullptr, nullptr, false, nullptr, std::nullopt, &replyHeaders,
                        platform::HttpClient::Default(), &status)
                  .empty());
  EXPECT_EQ(status.Code(), StatusCode::CannotConnect) << status.Reason();
  EXPECT_EQ(replyHeaders, NoReplyHeaders);
  platform::HttpReply reply;
  EXPECT_EQ(platform::HttpClient::Default().Get(closed, &reply).Code(), StatusCode::CannotConnect);

  // A body of exactly ReplyBodyLimit bytes succeeds; the case table showed that one byte more is
  // TooLarge.
  SCOPED_TRACE("a body of exactly the limit is kept whole");
  ScriptedHttpServer server;
  server.Enqueue(HttpResponse(200, "", std::string(platform::ReplyBodyLimit, 'k')));
  EXPECT_TRUE(platform::HttpClient::Default().Get(server.Url("/pic"), &reply).IsOk());
  EXPECT_EQ(reply.body.size(), platform::ReplyBodyLimit);
}

// A request that the client cannot even open leaves every parameter of the request
// routine as the caller gave it.
TEST(HttpFailures, ARequestThatCannotBeOpenedChangesNoParameter) {
  ScriptedHttpServer server;
  const auto cancelled = std::make_shared<platform::HttpCancellation>();
  // Cancelled before the client is wrapped, so every request through givenUp is given up before it
  // begins.
  cancelled->Cancel();
  platform::CancellingHttpClient givenUp(platform::HttpClient::Default(), cancelled);
  // A space in the host makes the URL unusable, and the pre-cancelled client stops before
  // connecting. Both requests fail before they are opened.
  const struct {
    const char* name;
    Text url;
    platform::HttpClient& client;
    platform::StatusCode code;
  } cases[] = {
      {"a host that cannot be named", "http://no host/f", platform::HttpClient::Default(),
       platform::StatusCode::InvalidArgument},
      {"given up before it began", server.Url("/f"), givenUp, platform::StatusCode::Cancelled},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<Text> cookies = Text("a=1; a=2");
    // Each output starts with its own value, so any write by the routine would show in the checks
    // below.
    Text replyCookies = "old", headers = "X-A: 1", location, replyHeaders = "old";
    Bytes bodyBytes;
    platform::Status status;
    EXPECT_TRUE(WebAccess(c.url, 1, "q=1", &cookies, &replyCookies, &headers, &location, false, &bodyBytes,
                          std::nullopt, &replyHeaders, c.client, &status)
                    .empty());
    EXPECT_EQ(status.Code(), c.code) << status.Reason();
    EXPECT_EQ(cookies, Text("a=1; a=2"));
    EXPECT_EQ(replyCookies, "old");
    EXPECT_EQ(headers, "X-A: 1");
    EXPECT_EQ(location, "");
    EXPECT_EQ(replyHeaders, "old");
    EXPECT_TRUE(bodyBytes.empty());
  }
  // Neither case reached the server: it never accepted a connection.
  EXPECT_EQ(server.ConnectionCount(), 0u);
}

// Redirects lead to http and https only: another scheme is not followed and its server
// is not even connected to. The request then fails, or gives the redirect itself.
TEST(HttpFailures, RedirectsToOtherSchemesAreNotFollowed) {
  // This server listens where the ftp redirect points, so any attempt to follow it would show as a
  // connection.
  ScriptedHttpServer ftp;
  ScriptedHttpServer server;
  const std::string elsewhere = "Location: ftp://127.0.0.1:" + std::to_string(ftp.Port()) + "/pub/x\r\n";
  server.Enqueue(HttpResponse(302, elsewhere, "moved"));
  server.Enqueue(HttpResponse(302, elsewhere, "moved"));
  // Bounds the wait, so a client that stalls on the refused redirect cannot hold up the test.
  const ShortTimeLimit limit(std::chrono::seconds(5));
  platform::Status posted;
  const Text post = TextFromBytes(WebAccess(server.Url("/f"), 1, "q=1", nullptr, nullptr, nullptr, nullptr, false,
                                            nullptr, std::nullopt, nullptr, platform::HttpClient::Default(), &posted));
  platform::HttpReply reply;
  const platform::Status got = platform::HttpClient::Default().Get(server.Url("/pic"), &reply);
  for (const auto& [status, body] : {std::pair(posted, post), std::pair(got, TextFromBytes(reply.body))}) {
    // Either outcome is accepted for each client. Success hands back the 302 body itself; failure
    // gives RedirectRefused and no body.
    if (status.IsOk()) {
      EXPECT_EQ(body, "moved");
    } else {
      EXPECT_EQ(status.Code(), platform::StatusCode::RedirectRefused) << status.Reason();
      EXPECT_EQ(body, "");
    }
  }
  EXPECT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(ftp.ConnectionCount(), 0u);
}

TEST(HttpClientSend, TargetAgentAndHost) {
  struct Case {
    const char* name;
    Text path;
    Text agent;
    Text requestLine;
    Text agentLine;
  };
  // The clients differ in dot segments and percent-encoding (http_client_traits.h).
  const Case cases[] = {
      {"a fragment is not sent", "/a/../b?c=1#f", "A",
       testing::WinInetClient ? "GET /b?c=1 HTTP/1.1" : "GET /a/../b?c=1 HTTP/1.1", "A"},
      {"spaces, and non-ASCII bytes before the query, are percent-encoded", "/\xD6\xD0 b?q=\xD6\xD0", "A",
       testing::WinInetClient ? "GET /%D6%D0%20b?q=%D6%D0 HTTP/1.1" : "GET /%d6%d0%20b?q=\xD6\xD0 HTTP/1.1", "A"},
      {"a line break ends the agent", "/", "A\r\nX-Injected: 1", "GET / HTTP/1.1", "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedHttpServer server;
    server.Enqueue(HttpResponse(200));
    // The request is built field by field, without URL parsing, to see how the client itself
    // encodes the target and the agent.
    platform::HttpRequest request;
    request.url.host = "127.0.0.1";
    request.url.port = server.Port();
    request.url.path = c.path;
    request.agent = c.agent;
    platform::HttpReply reply;
    EXPECT_TRUE(platform::HttpClient::Default().Send(request, &reply).IsOk());
    EXPECT_EQ(reply.status, 200);
    EXPECT_TRUE(reply.rawHeaders);
    ASSERT_EQ(server.Requests().size(), 1u);
    const auto sent = server.Requests().front();
    EXPECT_EQ(sent.RequestLine(), c.requestLine);
    EXPECT_EQ(sent.Header("User-Agent"), c.agentLine);
    // The text after the line break in the agent does not reach the server as a header line of its
    // own.
    EXPECT_EQ(sent.Header("X-Injected"), std::nullopt);
  }

  SCOPED_TRACE("a host that would change the URL's meaning is not asked");
  ScriptedHttpServer server;
  platform::HttpRequest request;
  // This host carries a port, a path and a query mark of its own. The client rejects it with
  // InvalidArgument before connecting, leaving rawHeaders unset and the server without requests.
  request.url.host = "127.0.0.1:" + std::to_string(server.Port()) + "/x?";
  request.url.port = server.Port();
  platform::HttpReply reply;
  EXPECT_EQ(platform::HttpClient::Default().Send(request, &reply).Code(), platform::StatusCode::InvalidArgument);
  EXPECT_EQ(reply.rawHeaders, std::nullopt);
  EXPECT_TRUE(server.Requests().empty());
}

TEST(HttpGet, BodyWhateverTheStatus) {
  ScriptedHttpServer server;
  server.Enqueue(HttpResponse(302, "Location: /missing\r\n"));
  server.Enqueue(HttpResponse(404, "", "not here"));
  platform::HttpClient& client = platform::HttpClient::Default();
  platform::HttpReply reply;
  // Get follows the 302 and returns Ok with the 404's body. Any status code counts as a reply
  // here, not as a failure.
  EXPECT_TRUE(client.Get(server.Url("/pic/1.jpg"), &reply).IsOk());
  EXPECT_EQ(reply.status, 404);
  EXPECT_EQ(TextFromBytes(reply.body), "not here");
  ASSERT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(server.Requests()[1].RequestLine(), "GET /missing HTTP/1.1");
  // A scheme other than http or https is rejected as InvalidArgument without any attempt to
  // connect.
  EXPECT_EQ(client.Get("ftp://127.0.0.1/x", &reply).Code(), platform::StatusCode::InvalidArgument);
}

}  // namespace
}  // namespace signmaker
