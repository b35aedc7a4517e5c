// Requests given up, by their caller or at their time limit, on the tree's HTTP client:
// the request ends with its code, and its connection is closed at once, while the
// server is still trickling the reply, not when the reply would have ended.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/cancelling_http_client.h"
#include "platform/http.h"
#include "tests/support/scripted_http_server.h"
#include "tests/support/status_printer.h"

namespace signmaker {
namespace {

using platform::StatusCode;
using testing::ScriptedHttpServer;
using testing::ScriptedReply;

// Far longer than any request here takes to end; a wait for one that does not end fails.
constexpr auto EndLimit = std::chrono::seconds(60);

// A reply whose headers come at once and whose body trickles for two minutes: a byte
// every 250 ms, as a server sending 2 bytes every half second does.
ScriptedReply Trickling() {
  const std::string body(480, 't');
  return ScriptedReply{"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n",
                       {}, false, {}, 0, body, std::chrono::milliseconds(250)};
}

// One request through `client`, to `url`, made the way a caller of the client makes it.
using Request = std::function<platform::Status(platform::HttpClient& client, const std::string& url)>;

platform::Status SendTo(platform::HttpClient& client, const std::string& url) {
  platform::HttpRequest request;
  request.verb = "POST";
  request.url.host = "127.0.0.1";
  request.url.port = std::stoi(url.substr(url.rfind(':') + 1));
  request.url.path = "/f";
  request.body = BytesFromText("q=1");
  platform::HttpReply reply;
  platform::Status status = client.Send(request, &reply);
  if (!status.IsOk()) {
    EXPECT_TRUE(reply.body.empty());
  }
  return status;
}

platform::Status GetFrom(platform::HttpClient& client, const std::string& url) {
  platform::HttpReply reply;
  platform::Status status = client.Get(url + "/pic", &reply);
  if (!status.IsOk()) {
    EXPECT_TRUE(reply.body.empty());
  }
  return status;
}

// Opens a stream and reads it until a read fails.
platform::Status OpenAndRead(platform::HttpClient& client, const std::string& url) {
  std::unique_ptr<platform::HttpStream> stream;
  if (platform::Status opened = client.Open(url + "/pkg.zip", "Range:bytes=0-479", "", true, &stream);
      !opened.IsOk()) {
    return opened;
  }
  std::vector<std::uint8_t> block(20480);
  for (;;) {
    std::size_t count = 0;
    platform::Status read = stream->Read(block.data(), block.size(), &count);
    if (!read.IsOk()) return read;
    if (count == 0) return {};
  }
}

struct Way {
  const char* name;
  Request request;
};
const Way Ways[] = {{"Send", SendTo}, {"Get", GetFrom}, {"Open and Read", OpenAndRead}};

// Runs `request` on a thread of its own and gives its status once it has ended; fails
// the test when it does not end in time.
platform::Status RunAside(const Request& request, platform::HttpClient& client, const std::string& url,
                          const std::function<void()>& meanwhile) {
  std::packaged_task<platform::Status()> task([&] { return request(client, url); });
  std::future<platform::Status> ended = task.get_future();
  std::thread thread(std::move(task));
  meanwhile();
  const bool inTime = ended.wait_for(EndLimit) == std::future_status::ready;
  thread.join();  // a request that never ends holds the test here, past its own time limit
  EXPECT_TRUE(inTime) << "the request did not end when it was given up";
  return ended.get();
}

TEST(HttpGivenUp, ACancelledRequestEndsAndClosesItsConnection) {
  for (const Way& way : Ways) {
    SCOPED_TRACE(way.name);
    ScriptedHttpServer server;
    server.Enqueue(Trickling());
    const auto cancellation = std::make_shared<platform::HttpCancellation>();
    platform::CancellingHttpClient client(platform::HttpClient::Default(), cancellation);
    const platform::Status status = RunAside(way.request, client, server.Url(""), [&] {
      ASSERT_TRUE(server.WaitForRequests(1, EndLimit));
      cancellation->Cancel();
    });
    EXPECT_EQ(status.Code(), StatusCode::Cancelled) << status.Reason();
    ASSERT_TRUE(server.WaitForTrickleEnds(1, EndLimit)) << "the connection stayed open";
    EXPECT_EQ(server.TricklesCutByClient(), 1u);
  }
}

TEST(HttpGivenUp, ARequestPastItsLimitEndsAndClosesItsConnection) {
  platform::HttpTimeLimits limits;
  limits.whole = limits.stall = std::chrono::seconds(1);
  platform::HttpClient::Default().SetTimeLimits(limits);
  struct Restore {
    ~Restore() { platform::HttpClient::Default().SetTimeLimits({}); }
  } restore;
  for (const Way& way : Ways) {
    SCOPED_TRACE(way.name);
    ScriptedHttpServer server;
    server.Enqueue(Trickling());
    const platform::Status status = RunAside(way.request, platform::HttpClient::Default(), server.Url(""), [] {});
    EXPECT_EQ(status.Code(), StatusCode::TimedOut) << status.Reason();
    ASSERT_TRUE(server.WaitForTrickleEnds(1, EndLimit)) << "the connection stayed open";
    EXPECT_EQ(server.TricklesCutByClient(), 1u);
  }
}

TEST(HttpGivenUp, ARequestOfACancelledClientDoesNotConnect) {
  for (const Way& way : Ways) {
    SCOPED_TRACE(way.name);
    ScriptedHttpServer server;
    const auto cancellation = std::make_shared<platform::HttpCancellation>();
    cancellation->Cancel();
    platform::CancellingHttpClient client(platform::HttpClient::Default(), cancellation);
    EXPECT_EQ(way.request(client, server.Url("")).Code(), StatusCode::Cancelled);
    // A request made after it is the server's first connection.
    server.Enqueue(testing::HttpResponse(200, "", "ok"));
    EXPECT_TRUE(GetFrom(platform::HttpClient::Default(), server.Url("")).IsOk());
    EXPECT_EQ(server.ConnectionCount(), 1u);
  }
}

}  // namespace
}  // namespace signmaker
