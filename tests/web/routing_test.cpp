// SIGNMAKER_CONNECT_TO, the routing option of both HTTP backends: a request for a
// listed host and port is connected to a loopback server instead and keeps its URL's
// request target and Host line. The option is read once per process, so this program
// sets it before its first request.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/http.h"
#include "tests/support/scripted_http_server.h"
#include "tests/support/status_printer.h"

namespace signmaker {
namespace {

using testing::HttpResponse;
using testing::ScriptedHttpServer;

void SetVariable(const std::string& name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name.c_str(), value.c_str());
#else
  setenv(name.c_str(), value.c_str(), 1);
#endif
}

TEST(Routing, ListedHostsReachTheirRouteWithTheirOwnHostLine) {
  ScriptedHttpServer server;
  const std::string route = std::to_string(server.Port());
  SetVariable("SIGNMAKER_CONNECT_TO",
              "shop.example:80:127.0.0.1:" + route + ",download.shop.example:8080:127.0.0.1:" + route);
  server.SetHandler([](const testing::RecordedRequest&) { return testing::ScriptedReply{HttpResponse(200, "", "ok")}; });
  platform::HttpClient& client = platform::HttpClient::Default();

  platform::HttpRequest post;
  post.verb = "POST";
  post.url.host = "shop.example";
  post.url.port = 80;
  post.url.path = "/p/x.php";
  post.body = BytesFromText("a=1");
  platform::HttpReply reply;
  EXPECT_TRUE(client.Send(post, &reply).IsOk());
  EXPECT_EQ(TextFromBytes(reply.body), "ok");
  EXPECT_TRUE(client.Get("http://shop.example/pic/1.jpg", &reply).IsOk());
  EXPECT_EQ(TextFromBytes(reply.body), "ok");
  std::unique_ptr<platform::HttpStream> stream;
  EXPECT_TRUE(client.Open("http://download.shop.example:8080/vink.zip", "Accept: */*", "", true, &stream).IsOk());
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->ReplyStatus(), 200);

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].RequestLine(), "POST /p/x.php HTTP/1.1");
  EXPECT_EQ(requests[0].Header("Host"), "shop.example");
  EXPECT_EQ(requests[0].body, "a=1");
  EXPECT_EQ(requests[1].RequestLine(), "GET /pic/1.jpg HTTP/1.1");
  EXPECT_EQ(requests[1].Header("Host"), "shop.example");
  EXPECT_EQ(requests[2].RequestLine(), "GET /vink.zip HTTP/1.1");
  EXPECT_EQ(requests[2].Header("Host"), "download.shop.example:8080");

  // A host and port that are not listed are asked for themselves: here a closed port.
  int closedPort = 0;
  {
    ScriptedHttpServer gone;
    closedPort = gone.Port();
  }
  EXPECT_EQ(client.Get("http://127.0.0.1:" + std::to_string(closedPort) + "/", &reply).Code(),
            platform::StatusCode::CannotConnect);
  EXPECT_EQ(server.Requests().size(), 3u);
}

}  // namespace
}  // namespace signmaker
