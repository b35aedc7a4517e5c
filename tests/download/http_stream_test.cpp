// Replies read piece by piece over HTTP: what the downloader's probes and range
// requests rely on.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/http.h"
#include "tests/download/download_fixtures.h"
#include "tests/support/http_client_traits.h"
#include "tests/support/scripted_http_server.h"
#include "tests/support/status_printer.h"

namespace signmaker {
namespace {

using testing::HttpResponse;
using testing::ScriptedHttpServer;
using testing::ScriptedReply;
using platform::StatusCode;

// Opens `url` on the tree's client; `status` is what Open gave.
std::unique_ptr<platform::HttpStream> OpenStream(const Text& url, const Text& headers = "", const Text& agent = "",
                                                 bool followRedirects = true, platform::Status* status = nullptr) {
  std::unique_ptr<platform::HttpStream> stream;
  platform::Status opened = platform::HttpClient::Default().Open(url, headers, agent, followRedirects, &stream);
  EXPECT_EQ(opened.IsOk(), stream != nullptr);
  if (status != nullptr) *status = opened;
  return stream;
}

// The code of a failed Open of `url`; Ok when a stream came.
StatusCode OpenFailure(const Text& url) {
  platform::Status status;
  OpenStream(url, "", "", true, &status);
  return status.Code();
}

// Reads the stream to its end; `status` is what the last Read gave.
std::string ReadAll(platform::HttpStream& stream, platform::Status& status, std::size_t block = 20480) {
  std::string body;
  std::vector<std::uint8_t> buffer(block);
  for (;;) {
    std::size_t count = 0;
    status = stream.Read(buffer.data(), buffer.size(), &count);
    if (!status.IsOk() || count == 0) return body;
    body.append(reinterpret_cast<char*>(buffer.data()), count);
  }
}

TEST(HttpStream, ReadsTheBodyAndTheReplyHeaders) {
  ScriptedHttpServer server;
  const std::string body = testing::ResourceText(300000);
  server.Enqueue(HttpResponse(206, "Content-Location: /x/pkg.zip \r\nContent-Range:  bytes 0-9/300000 \r\n", body));
  auto stream = OpenStream(server.Url("/pkg.zip"), "Accept: */*\r\nRange:bytes=0-9", "agent 1");
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->ContentLength(), "300000");
  EXPECT_EQ(stream->ContentLocation(), "/x/pkg.zip");
  EXPECT_EQ(stream->ReplyStatus(), 206);
  EXPECT_EQ(stream->ContentRange(), "bytes 0-9/300000");
  platform::Status status = platform::Status::BadReply("not read");
  EXPECT_EQ(ReadAll(*stream, status), body);
  EXPECT_TRUE(status.IsOk()) << status.Reason();
  std::size_t count = 1;
  EXPECT_TRUE(stream->Read(nullptr, 0, &count).IsOk());
  EXPECT_EQ(count, 0u);

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // The caller's lines in their order, then the no-cache line; nothing of the client's own.
  EXPECT_NE(requests[0].head.find("\r\n" + testing::WrittenLines("Accept: */*\r\nRange:bytes=0-9")), std::string::npos)
      << requests[0].head;
  EXPECT_EQ(requests[0].Header("User-Agent"), "agent 1");
  EXPECT_EQ(requests[0].Header("Pragma"), "no-cache");
  EXPECT_EQ(requests[0].Header("Accept-Encoding"), std::nullopt);
}

TEST(HttpStream, AgentInTheHeadersWins) {
  ScriptedHttpServer server;
  server.Enqueue(HttpResponse(200));
  auto stream = OpenStream(server.Url("/"), "User-Agent: mine", "other");
  ASSERT_NE(stream, nullptr);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].head.find("other"), std::string::npos) << requests[0].head;
  EXPECT_EQ(requests[0].Header("User-Agent"), "mine");
}

TEST(HttpStream, ContentLengthAsTheServerSentIt) {
  const struct {
    const char* line;
    std::optional<Text> length;
  } cases[] = {
      {"Content-Length: 0\r\n", "0"},
      {"Content-Length:  2147483648 \r\n", "2147483648"},
      {"Content-Length: 99999999999999999999\r\n", "99999999999999999999"},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    ScriptedHttpServer server;
    // A reply cut short after its headers: only the headers matter here.
    server.Enqueue(std::string("HTTP/1.1 200 OK\r\n") + c.line + "Connection: close\r\n\r\n");
    auto stream = OpenStream(server.Url("/"));
    ASSERT_NE(stream, nullptr) << c.line;
    EXPECT_EQ(stream->ContentLength(), c.length) << c.line;
  }
}

TEST(HttpStream, ATransferCutShortFailsAfterItsBytes) {
  ScriptedHttpServer server;
  server.Enqueue("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(5000, 'x'));
  auto stream = OpenStream(server.Url("/"));
  ASSERT_NE(stream, nullptr);
  platform::Status status;
  EXPECT_EQ(ReadAll(*stream, status), std::string(5000, 'x'));
  EXPECT_EQ(status.Code(), StatusCode::CutShort) << status.Reason();
  // And every further read fails the same way.
  std::uint8_t byte = 0;
  std::size_t count = 1;
  EXPECT_EQ(stream->Read(&byte, 1, &count).Code(), StatusCode::CutShort);
  EXPECT_EQ(count, 0u);
}

// Shortens the time limits of the requests started while it lives.
class ShortTimeLimits {
 public:
  ShortTimeLimits() {
    platform::HttpTimeLimits limits;
    limits.connect = limits.whole = limits.stall = std::chrono::seconds(1);
    platform::HttpClient::Default().SetTimeLimits(limits);
  }
  ~ShortTimeLimits() { platform::HttpClient::Default().SetTimeLimits({}); }
};

TEST(HttpStream, ASilentServerDoesNotHoldTheCaller) {
  // The server would hold each connection silent for an hour; the calls end with their
  // limits, and the server lets go of the connections when the test ends.
  const ShortTimeLimits shortLimits;
  const auto hour = std::chrono::hours(1);
  {
    SCOPED_TRACE("no headers");
    ScriptedHttpServer server;
    server.Enqueue(ScriptedReply{"", hour});
    EXPECT_EQ(OpenFailure(server.Url("/")), StatusCode::TimedOut);
  }
  {
    SCOPED_TRACE("a body that stops");
    ScriptedHttpServer server;
    server.Enqueue(ScriptedReply{"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(3000, 'x'), hour});
    auto stream = OpenStream(server.Url("/"));
    ASSERT_NE(stream, nullptr);
    platform::Status status;
    EXPECT_EQ(ReadAll(*stream, status), std::string(3000, 'x'));
    EXPECT_EQ(status.Code(), StatusCode::TimedOut) << status.Reason();
  }
  {
    SCOPED_TRACE("the whole GET");
    ScriptedHttpServer server;
    server.Enqueue(ScriptedReply{"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\nxx", hour});
    platform::HttpReply reply;
    EXPECT_EQ(platform::HttpClient::Default().Get(server.Url("/"), &reply).Code(), StatusCode::TimedOut);
    EXPECT_TRUE(reply.body.empty());
  }
}

TEST(HttpStream, ABodyEndedByClosingIsComplete) {
  ScriptedHttpServer server;
  server.Enqueue("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(70000, 'y'));
  auto stream = OpenStream(server.Url("/"));
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->ContentLength(), std::nullopt);
  platform::Status status = platform::Status::BadReply("not read");
  EXPECT_EQ(ReadAll(*stream, status), std::string(70000, 'y'));
  EXPECT_TRUE(status.IsOk()) << status.Reason();
}

TEST(HttpStream, NoReplyGivesNoStream) {
  ScriptedHttpServer server;
  server.Enqueue(std::string());  // closes without a byte
  EXPECT_EQ(OpenFailure(server.Url("/")), StatusCode::BadReply);
}

TEST(HttpStream, RedirectsAreFollowedOnlyWhenAsked) {
  ScriptedHttpServer server;
  server.SetHandler([&](const testing::RecordedRequest& request) {
    if (request.RequestLine().starts_with("GET /old ")) {
      return ScriptedReply{HttpResponse(302, "Location: /new\r\nContent-Location: /old.zip\r\n")};
    }
    return ScriptedReply{HttpResponse(200, "Content-Location: /new.zip\r\n", "new")};
  });
  auto followed = OpenStream(server.Url("/old"));
  ASSERT_NE(followed, nullptr);
  EXPECT_EQ(followed->ContentLocation(), "/new.zip");
  platform::Status status;
  EXPECT_EQ(ReadAll(*followed, status), "new");

  auto kept = OpenStream(server.Url("/old"), "", "", false);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->ContentLocation(), "/old.zip");
}

// A stream is bounded in time twice: its headers must come within the limit of a
// whole request, and its body must not stall below the least rate.
TEST(HttpStream, SlowRepliesAreCutOff) {
  platform::HttpTimeLimits limits;
  limits.whole = limits.stall = std::chrono::seconds(1);
  platform::HttpClient::Default().SetTimeLimits(limits);
  struct Restore {
    ~Restore() { platform::HttpClient::Default().SetTimeLimits({}); }
  } restore;
  const auto slowly = std::chrono::milliseconds(100);

  ScriptedHttpServer server;
  server.Enqueue(ScriptedReply{"HTTP/1.1 206 Partial Content\r\n", {}, false, {}, 0, "X-Slow: " + std::string(200, 's'), slowly});
  EXPECT_EQ(OpenFailure(server.Url("/pkg.zip")), StatusCode::TimedOut);

  server.Enqueue(ScriptedReply{"HTTP/1.1 206 Partial Content\r\nContent-Length: 200\r\n\r\n", {}, false, {}, 0,
                               std::string(200, 't'), slowly});
  auto stream = OpenStream(server.Url("/pkg.zip"));
  ASSERT_NE(stream, nullptr);
  platform::Status status;
  EXPECT_LT(ReadAll(*stream, status).size(), 200u);
  EXPECT_EQ(status.Code(), StatusCode::TimedOut) << status.Reason();
}

TEST(HttpStream, RedirectsToOtherSchemesAreNotFollowed) {
  ScriptedHttpServer ftp;
  ScriptedHttpServer server;
  server.Enqueue(HttpResponse(302, "Location: ftp://127.0.0.1:" + std::to_string(ftp.Port()) + "/vink.zip\r\n"));
  platform::Status status;
  const auto stream = OpenStream(server.Url("/vink.zip"), "Range:bytes=0-9", "", true, &status);
  // The redirect refused, or the redirect itself, which no caller takes for the file.
  if (stream) {
    EXPECT_EQ(stream->ReplyStatus(), 302);
  } else {
    EXPECT_EQ(status.Code(), StatusCode::RedirectRefused) << status.Reason();
  }
  EXPECT_EQ(ftp.ConnectionCount(), 0u);
}

TEST(HttpStream, SmallReadsGetEveryByteInOrder) {
  // Pieces larger than a read stay with the stream (holding the transfer) until
  // they have been taken.
  ScriptedHttpServer server;
  const std::string body = testing::ResourceText(8 * 1024 * 1024 + 7);
  server.Enqueue(HttpResponse(200, "", body));
  auto stream = OpenStream(server.Url("/"));
  ASSERT_NE(stream, nullptr);
  platform::Status status;
  const std::string got = ReadAll(*stream, status, 1000);
  EXPECT_TRUE(status.IsOk()) << status.Reason();
  EXPECT_TRUE(got == body);
}

}  // namespace
}  // namespace signmaker
