#include "services/http_server.h"

#include <fcntl.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "tests/services/raw_client.h"
#include "tests/support/temp_folder.h"

namespace signmaker::services {
namespace {

using namespace std::chrono_literals;

// Segments with data that the connection of `fd` has received so far.
std::uint32_t DataSegmentsIn(int fd) {
  tcp_info info{};
  socklen_t length = sizeof info;
  ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length);
  return info.tcpi_data_segs_in;
}

// A server with small limits on a free loopback port, serving on its own thread. Its
// handler answers "ok PATH BODY"; /hold waits until the test lets it go, /file sends a
// file of 64 MiB, /throw throws.
class HttpServerTest : public ::testing::Test {
 protected:
  void Start(HttpLimits limits) {
    server_.emplace(
        limits,
        [this](const HttpRequest& req, HttpResponse& res) {
          if (req.path == "/throw") throw std::runtime_error("broken");
          if (req.path == "/file") return res.SetFileBody({file_, 0, FileSize}, "application/octet-stream");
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
    serving_ = std::async(std::launch::async, [this] { return server_->Serve(); });
  }
  void TearDown() override {
    Release();
    if (server_) server_->Stop();
    if (serving_.valid()) serving_.wait();
    if (file_ >= 0) ::close(file_);
  }

  // A sparse file of FileSize bytes, for /file.
  void MakeFile() {
    file_ = ::open((folder_.Path() / "big").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::ftruncate(file_, FileSize), 0);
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
  // Whether Serve returns within a bound far above any stop time of these tests.
  bool ServeEnds() { return serving_.wait_for(30s) == std::future_status::ready; }

  // One ordinary request on a connection of its own from `from`; its status, 0 for none.
  int OrdinaryRequestStatus(const char* from = "127.0.0.1") {
    RawClient client(port_, from);
    client.Send("GET /ordinary HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n");
    const auto reply = client.ReadReply();
    return reply ? reply->status : 0;
  }

  std::vector<std::string> Log() {
    std::lock_guard lock(mutex_);
    return log_;
  }

  static HttpLimits SmallLimits() {
    HttpLimits limits;
    limits.maxConnections = 16;
    limits.maxConnectionsPerAddress = 4;
    limits.maxBodyBytes = 1000;
    limits.idleTime = 60s;
    limits.stopTime = 500ms;
    return limits;
  }

  static constexpr std::uint64_t FileSize = 64 << 20;
  testing::TempFolder folder_;
  int file_ = -1;
  std::optional<HttpServer> server_;
  std::future<bool> serving_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool holding_ = false, released_ = false;
  std::vector<std::string> log_;
};

TEST_F(HttpServerTest, HandsOverWholeRequestsAndLogsEachReply) {
  Start(SmallLimits());
  RawClient client(port_);
  client.Send("POST /one HTTP/1.1\r\nHost: A.example:8080\r\nContent-Length: 5\r\n\r\nhelloHEAD /two HTTP/1.1\r\nHost: a\r\n\r\n");
  const auto first = client.ReadReply();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 200) << first->head;
  EXPECT_EQ(first->body, "ok /one hello");
  EXPECT_TRUE(first->Has("Content-Type: text/plain")) << first->head;
  const auto second = client.ReadReply(true);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->status, 200);
  EXPECT_TRUE(second->Has("Content-Length: 8")) << second->head;

  client.Send("GET /throw?x=1 HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n");
  const auto third = client.ReadReply();
  ASSERT_TRUE(third);
  EXPECT_EQ(third->status, 500);

  // A reply's line is logged once the reply is done with, which may come after its last
  // byte reached the client; once Serve has returned, every line is there.
  server_->Stop();
  ASSERT_TRUE(ServeEnds());
  const auto log = Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_NE(log[0].find(" 127.0.0.1 a.example \"POST /one\" 200 13 "), std::string::npos) << log[0];
  EXPECT_NE(log[1].find(" 127.0.0.1 a \"HEAD /two\" 200 0 "), std::string::npos) << log[1];
  EXPECT_NE(log[2].find(" 127.0.0.1 a \"GET /throw?x=1\" 500 "), std::string::npos) << log[2];
}

// A small reply that goes out as its head and then its body, without TCP_NODELAY, waits
// for the client's delayed acknowledgement of the head: some 40 ms a reply. Each reply
// here comes in one segment, so none of it waits behind another part.
TEST_F(HttpServerTest, SmallRepliesOnAKeptConnectionComeInOneSegmentEach) {
  Start(SmallLimits());
  RawClient client(port_);
  for (int i = 0; i < 20; ++i) {
    const std::uint32_t before = DataSegmentsIn(client.Fd());
    ASSERT_TRUE(client.Send("GET /small HTTP/1.1\r\nHost: a\r\n\r\n"));
    const auto reply = client.ReadReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, "ok /small ");
    EXPECT_EQ(DataSegmentsIn(client.Fd()) - before, 1u) << "reply " << i;
  }
}

// A client that asks to keep the connection must learn whether it is kept: a reply that
// says nothing and a connection left open keeps an HTTP/1.0 client waiting for ever.
TEST_F(HttpServerTest, HttpOneZeroConnectionsAreKeptWhenTheReplySaysSoAndClosedOtherwise) {
  Start(SmallLimits());
  for (const char* connection : {"Connection: keep-alive\r\n", ""}) {
    SCOPED_TRACE(connection);
    RawClient client(port_);
    client.Send(std::string("GET /a HTTP/1.0\r\nHost: a\r\n") + connection + "\r\n");
    const auto reply = client.ReadReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, "ok /a ");
    if (reply->Has("Connection: keep-alive")) {
      client.Send(std::string("GET /b HTTP/1.0\r\nHost: a\r\n") + connection + "\r\n");
      const auto next = client.ReadReply();
      ASSERT_TRUE(next);
      EXPECT_EQ(next->body, "ok /b ");
    } else {
      EXPECT_EQ(client.ReadToEnd(), "");
      EXPECT_TRUE(client.ClosedCleanly());
    }
  }
}

// Requests sent at once are answered in order; should the server end the connection
// first, the last reply says so and every reply before it arrives whole.
TEST_F(HttpServerTest, PipelinedRequestsAreAnsweredInOrderOrTheLastSaysClose) {
  Start(SmallLimits());
  constexpr int Count = 150;
  std::string requests;
  for (int i = 0; i < Count; ++i) requests += "GET /" + std::to_string(i) + " HTTP/1.1\r\nHost: a\r\n\r\n";
  RawClient client(port_);
  ASSERT_TRUE(client.Send(requests));
  int answered = 0;
  bool closing = false;
  while (answered < Count && !closing) {
    const auto reply = client.ReadReply();
    ASSERT_TRUE(reply) << "after " << answered << " replies";
    ASSERT_EQ(reply->body, "ok /" + std::to_string(answered) + " ");
    closing = reply->Has("Connection: close");
    ++answered;
  }
  if (answered < Count) {
    EXPECT_EQ(client.ReadToEnd(), "");
    EXPECT_TRUE(client.ClosedCleanly());
  }
}

// One client that opens connection after connection and never ends a head takes no
// more than its address's share: another address is served all along.
TEST_F(HttpServerTest, OneAddressCannotTakeTheSlotsOfAnother) {
  const HttpLimits limits = SmallLimits();
  Start(limits);
  std::vector<std::unique_ptr<RawClient>> flood;
  for (std::size_t i = 0; i < 5 * limits.maxConnections; ++i) {
    flood.push_back(std::make_unique<RawClient>(port_, "127.0.0.2"));
    flood.back()->Send("GET / HTTP/1.1\r\nHost: a\r\nX-Slow: ");
    if (i % limits.maxConnections == 0) {
      EXPECT_EQ(OrdinaryRequestStatus("127.0.0.3"), 200) << "with " << i + 1 << " connections of the flood";
    }
  }
  EXPECT_EQ(OrdinaryRequestStatus("127.0.0.3"), 200);
  EXPECT_LE(server_->OpenConnections(), limits.maxConnectionsPerAddress + 1);
}

TEST_F(HttpServerTest, BodiesPastTheLimitAreRefusedUnread) {
  Start(SmallLimits());
  const std::string chunk = "100\r\n" + std::string(256, 'c') + "\r\n";
  struct Case {
    std::string request;
    int status;  // 0: the connection ends without a reply
  };
  const Case cases[] = {
      {"POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 10000000000\r\n\r\n", 413},
      {"POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 1001\r\n\r\n" + std::string(1001, 'b'), 413},
      {"POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n" + chunk + chunk + chunk + chunk + chunk, 0},
      {"POST /max HTTP/1.1\r\nHost: a\r\nContent-Length: 1000\r\n\r\n" + std::string(1000, 'b'), 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request.substr(0, 70));
    RawClient client(port_);
    client.Send(c.request);
    const auto reply = client.ReadReply();
    EXPECT_EQ(reply ? reply->status : 0, c.status);
    if (c.status == 200) {
      EXPECT_EQ(reply->body.size(), 1000u + 8);
    }
  }
  EXPECT_EQ(OrdinaryRequestStatus(), 200);
}

TEST_F(HttpServerTest, StopAnswersTheRequestInHandThenClosesEveryConnection) {
  Start(SmallLimits());
  RawClient busy(port_);
  busy.Send("GET /hold HTTP/1.1\r\nHost: a\r\n\r\n");
  WaitUntilHolding();
  RawClient idle(port_);
  ASSERT_EQ(OrdinaryRequestStatus(), 200);

  server_->Stop();
  EXPECT_FALSE(RawClient(port_).Connected());
  Release();
  const auto reply = busy.ReadReply();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
  EXPECT_TRUE(reply->Has("Connection: close")) << reply->head;
  EXPECT_EQ(busy.ReadToEnd(), "");
  EXPECT_EQ(idle.ReadToEnd(), "");
  ASSERT_TRUE(ServeEnds());
  EXPECT_TRUE(serving_.get());
  EXPECT_EQ(server_->OpenConnections(), 0u);
}

// A client that takes a large reply slowly holds the stop no longer than its time.
TEST_F(HttpServerTest, StopEndsASteadyReaderAtTheStopTime) {
  MakeFile();
  Start(SmallLimits());
  RawClient reader(port_);
  reader.Send("GET /file HTTP/1.1\r\nHost: a\r\n\r\n");
  const auto head = reader.ReadReply(true);
  ASSERT_TRUE(head);
  ASSERT_EQ(head->status, 200);
  std::size_t taken = reader.Drain(1 << 20);
  server_->Stop();
  // About 3 MB/s, so that the whole file would take some 20 s.
  while (taken < FileSize && serving_.wait_for(0s) != std::future_status::ready) {
    const std::size_t got = reader.Drain(64 << 10);
    taken += got;
    if (got < (64 << 10)) break;
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(ServeEnds());
  taken += reader.Drain(FileSize);
  EXPECT_LT(taken, FileSize);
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
