#include "services/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

namespace signmaker::services {
namespace {

using namespace std::chrono_literals;

// A client of raw bytes on loopback, so that a test can misbehave as it likes. Every
// wait of a read is capped, so that a server that never answers fails the test instead
// of hanging it.
class RawClient {
 public:
  explicit RawClient(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const timeval cap{30, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &cap, sizeof cap);
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &cap, sizeof cap);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawClient() { ::close(fd_); }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool Connected() const { return connected_; }

  // False once the server has closed the connection.
  bool Send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
  }

  // Whether the server has sent something (or closed), waiting at most `wait`.
  bool Answered(std::chrono::milliseconds wait) {
    pollfd fd{fd_, POLLIN, 0};
    return ::poll(&fd, 1, static_cast<int>(wait.count())) == 1;
  }

  // Everything until the server closes the connection.
  std::string ReadToEnd() {
    std::string all;
    char piece[4096];
    ssize_t got;
    while ((got = ::recv(fd_, piece, sizeof piece, 0)) > 0) all.append(piece, static_cast<std::size_t>(got));
    closedCleanly_ = got == 0;
    return all;
  }
  bool ClosedCleanly() const { return closedCleanly_; }

  // One reply of `bodyBytes` body bytes after its head, whose end is searched for.
  std::string ReadReply(std::size_t bodyBytes) {
    std::string reply;
    char byte;
    while (reply.find("\r\n\r\n") == std::string::npos && ::recv(fd_, &byte, 1, 0) == 1) reply += byte;
    const std::size_t headSize = reply.size();
    while (reply.size() < headSize + bodyBytes && ::recv(fd_, &byte, 1, 0) == 1) reply += byte;
    return reply;
  }

 private:
  int fd_;
  bool connected_ = false;
  bool closedCleanly_ = false;
};

int StatusOf(std::string_view reply) {
  return reply.starts_with("HTTP/1.1 ") && reply.size() >= 12 ? std::stoi(std::string(reply.substr(9, 3))) : 0;
}

std::size_t ThreadsOfThisProcess() {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                                std::filesystem::directory_iterator()));
}

// A server with small limits on a free loopback port, serving on its own thread. Its
// handler answers "ok PATH BODY"; the path /hold waits until the test lets it go.
class HttpServerTest : public ::testing::Test {
 protected:
  void Start(HttpLimits limits) {
    server_.emplace(
        limits,
        [this](const HttpRequest& req, HttpResponse& res) {
          if (req.path == "/hold") {
            std::unique_lock lock(mutex_);
            holding_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return released_; });
          }
          res.SetBody("ok " + req.path + " " + req.body, "text/plain");
        },
        [this](std::string_view line) {
          std::lock_guard lock(mutex_);
          log_.emplace_back(line);
        });
    std::string problem;
    port_ = server_->Bind("127.0.0.1", 0, problem);
    ASSERT_GT(port_, 0) << problem;
    serving_ = std::thread([this] { server_->Serve(); });
  }
  void TearDown() override {
    Release();
    if (server_) server_->Stop();
    if (serving_.joinable()) serving_.join();
  }

  void WaitUntilHolding() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return holding_; });
  }
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  // Waits (boundedly) until the server has `count` connections open.
  bool OpenBecomes(std::size_t count) {
    for (int i = 0; i < 3000 && server_->OpenConnections() != count; ++i) std::this_thread::sleep_for(10ms);
    return server_->OpenConnections() == count;
  }

  // A well-behaved request on a connection of its own, while the misbehaving go on.
  int OrdinaryRequestStatus() {
    RawClient client(port_);
    client.Send("GET /ordinary HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n");
    return StatusOf(client.ReadToEnd());
  }

  std::vector<std::string> Log() {
    std::lock_guard lock(mutex_);
    return log_;
  }

  static HttpLimits SmallLimits() {
    HttpLimits limits;
    limits.maxConnections = 4;
    limits.maxHeadBytes = 1024;
    limits.maxBodyBytes = 1000;
    limits.headTime = 500ms;
    limits.bodyTime = 500ms;
    limits.requestsPerConnection = 3;
    return limits;
  }

  std::optional<HttpServer> server_;
  std::thread serving_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool holding_ = false, released_ = false;
  std::vector<std::string> log_;
};

TEST_F(HttpServerTest, ServesRequestsInTurnOnOneConnectionUpToItsLimit) {
  Start(SmallLimits());
  RawClient client(port_);
  ASSERT_TRUE(client.Connected());
  // A head that waits for leave to send its body gets it.
  client.Send("POST /one HTTP/1.1\r\nHost: a\r\nContent-Length: 5\r\nExpect: 100-continue\r\n\r\n");
  EXPECT_EQ(client.ReadReply(0), "HTTP/1.1 100 Continue\r\n\r\n");
  // The body and a second request at once, a HEAD, whose reply has the length but no body.
  client.Send("helloHEAD /two HTTP/1.1\r\nHost: a\r\n\r\n");
  const std::string first = client.ReadReply(std::string("ok /one hello").size());
  EXPECT_EQ(StatusOf(first), 200) << first;
  EXPECT_TRUE(first.ends_with("\r\n\r\nok /one hello")) << first;
  EXPECT_EQ(first.find("Connection: close"), std::string::npos);
  const std::string second = client.ReadReply(0);
  EXPECT_EQ(StatusOf(second), 200) << second;
  EXPECT_NE(second.find("Content-Length: 8\r\n"), std::string::npos) << second;

  // The third request is the connection's last.
  client.Send("GET /three HTTP/1.1\r\nHost: a\r\n\r\n");
  const std::string third = client.ReadToEnd();
  EXPECT_EQ(StatusOf(third), 200) << third;
  EXPECT_NE(third.find("Connection: close\r\n"), std::string::npos) << third;
  EXPECT_TRUE(third.ends_with("ok /three "));
  EXPECT_TRUE(client.ClosedCleanly());

  const auto log = Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_NE(log[0].find(" 127.0.0.1 a \"POST /one\" 200 13 "), std::string::npos) << log[0];
  EXPECT_NE(log[1].find(" 127.0.0.1 a \"HEAD /two\" 200 0 "), std::string::npos) << log[1];
}

TEST_F(HttpServerTest, AHeadThatNeverEndsIsCutOffAtTheLimitWhileOthersAreServed) {
  Start(SmallLimits());
  RawClient flood(port_);
  ASSERT_TRUE(flood.Send("GET / HTTP/1.1\r\nHost: a\r\n"));
  EXPECT_EQ(OrdinaryRequestStatus(), 200);

  // Header lines for ever, until the server answers; it must long before a megabyte.
  const std::string line = "X-Filler: " + std::string(500, 'x') + "\r\n";
  std::size_t sent = 0;
  while (sent < (1u << 20) && !flood.Answered(20ms) && flood.Send(line)) sent += line.size();
  EXPECT_LT(sent, 1u << 20);
  const std::string reply = flood.ReadToEnd();
  EXPECT_EQ(StatusOf(reply), 431) << reply;
  EXPECT_TRUE(OpenBecomes(0));
  EXPECT_EQ(OrdinaryRequestStatus(), 200);
}

TEST_F(HttpServerTest, AHeadThatTricklesIsCutOffAtTheHeadTimeWhileOthersAreServed) {
  Start(SmallLimits());
  RawClient trickle(port_);
  ASSERT_TRUE(trickle.Send("GET / HTTP/1.1\r\nHost: a\r\nX-Slow: "));
  // One byte at a time, never the end of the head, and far fewer bytes than the head may
  // hold: only the head time can end it.
  std::size_t sent = 0;
  while (sent < 800 && !trickle.Answered(50ms) && trickle.Send("s")) {
    ++sent;
    if (sent == 2) {
      EXPECT_EQ(OrdinaryRequestStatus(), 200);
    }
  }
  EXPECT_LT(sent, 800u);
  const std::string reply = trickle.ReadToEnd();
  EXPECT_EQ(StatusOf(reply), 408) << reply;
  EXPECT_TRUE(trickle.ClosedCleanly());
  EXPECT_TRUE(OpenBecomes(0));
  const auto log = Log();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
    return line.find(" 127.0.0.1 - \"-\" 408 ") != std::string::npos;
  }));
}

TEST_F(HttpServerTest, BodiesTooLargeOrTooSlowAreRefusedWithoutBeingKept) {
  Start(SmallLimits());
  struct Case {
    std::string request;
    int status;
  };
  const Case cases[] = {
      // Announced far past the limit: refused before a byte of it is read.
      {"POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 10000000000\r\n\r\n", 413},
      {"POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 1001\r\n\r\n", 413},
      // A tenth of what it announces, then nothing.
      {"POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 100\r\n\r\n0123456789", 408},
      {"POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", 501},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    RawClient client(port_);
    ASSERT_TRUE(client.Send(c.request));
    EXPECT_EQ(OrdinaryRequestStatus(), 200);
    const std::string reply = client.ReadToEnd();
    EXPECT_EQ(StatusOf(reply), c.status) << reply;
    EXPECT_NE(reply.find("Connection: close\r\n"), std::string::npos);
  }
  // The body at the limit is served.
  RawClient client(port_);
  client.Send("POST /max HTTP/1.1\r\nHost: a\r\nConnection: close\r\nContent-Length: 1000\r\n\r\n" +
              std::string(1000, 'b'));
  EXPECT_EQ(StatusOf(client.ReadToEnd()), 200);
  EXPECT_TRUE(OpenBecomes(0));
}

TEST_F(HttpServerTest, ConnectionsPastTheCapAreRefusedAtOnceAndTheServedOnesStayServed) {
  HttpLimits limits = SmallLimits();
  limits.headTime = 60s;  // the held connections keep their places for the whole test
  Start(limits);
  const std::size_t threadsBefore = ThreadsOfThisProcess();

  std::vector<std::unique_ptr<RawClient>> held;
  for (std::size_t i = 0; i < limits.maxConnections; ++i) {
    held.push_back(std::make_unique<RawClient>(port_));
    ASSERT_TRUE(held.back()->Send("GET /held HTTP/1.1\r\nHost: a\r\n"));
  }
  ASSERT_TRUE(OpenBecomes(limits.maxConnections));

  for (int i = 0; i < 3 * static_cast<int>(limits.maxConnections); ++i) {
    RawClient extra(port_);
    const std::string reply = extra.ReadToEnd();
    EXPECT_EQ(StatusOf(reply), 503) << reply;
    EXPECT_NE(reply.find("Retry-After: 1\r\n"), std::string::npos);
    EXPECT_LE(server_->OpenConnections(), limits.maxConnections);
  }
  // One thread per served connection, and none for the refused ones.
  EXPECT_LE(ThreadsOfThisProcess(), threadsBefore + limits.maxConnections);

  // The held connections end their heads and are answered; then there is room again.
  for (auto& client : held) {
    ASSERT_TRUE(client->Send("Connection: close\r\n\r\n"));
    EXPECT_EQ(StatusOf(client->ReadToEnd()), 200);
  }
  EXPECT_TRUE(OpenBecomes(0));
  EXPECT_EQ(OrdinaryRequestStatus(), 200);
}

TEST_F(HttpServerTest, StopAnswersTheRequestInHandAndClosesIdleConnections) {
  Start(SmallLimits());
  RawClient busy(port_);
  busy.Send("GET /hold HTTP/1.1\r\nHost: a\r\n\r\n");
  WaitUntilHolding();
  RawClient idle(port_);
  ASSERT_TRUE(OpenBecomes(2));

  server_->Stop();
  EXPECT_EQ(idle.ReadToEnd(), "");
  EXPECT_TRUE(idle.ClosedCleanly());
  Release();
  const std::string reply = busy.ReadToEnd();
  EXPECT_EQ(StatusOf(reply), 200) << reply;
  EXPECT_NE(reply.find("Connection: close\r\n"), std::string::npos);
  serving_.join();
  EXPECT_EQ(server_->OpenConnections(), 0u);
  EXPECT_FALSE(RawClient(port_).Connected());
}

TEST(HttpServerBindTest, RefusesWhatItCannotListenOn) {
  HttpServer server({}, [](const HttpRequest&, HttpResponse&) {}, {});
  for (const char* address : {"localhost", "300.1.1.1", ""}) {
    std::string problem;
    EXPECT_EQ(server.Bind(address, 0, problem), -1) << address;
    EXPECT_FALSE(problem.empty());
  }
  EXPECT_FALSE(server.Serve());
}

}  // namespace
}  // namespace signmaker::services
