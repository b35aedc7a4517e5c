/*
 * Tests StandInServer in process. RunningServer builds a configuration with the test's own hosts,
 * two styles, version "6.5", a package built by UpdatePackage and a picture seal. It binds to a
 * free loopback port, serves on its own thread, and collects access-log lines under a mutex, with
 * a condition variable so a test can wait for a number of lines. The tests post sign forms, cut
 * the sealed picture path out of the returned page and fetch it, and check error statuses, the
 * version reply, and byte ranges of the package. They also check that pictures can be shared
 * between instances holding one secret, that no log line holds the words, that many ranges can be
 * fetched at once, and that routing follows the Host header.
 */
#include "services/stand_in_server.h"

#include <sys/stat.h>

#include <httplib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "app/startup_checks.h"
#include "maker/style_catalogue.h"
#include "resources/update_window_def.h"
#include "services/render/sign_render.h"
#include "services/update_package.h"
#include "tests/support/temp_folder.h"
#include "web/url_parts.h"

namespace signmaker::services {
namespace {

using namespace std::chrono_literals;

// A posted body must equal a style's prefix, then the words, then its suffix, on that style's
// endpoint.
const std::vector<SignStyle> Styles = {
    {0, "/p/re119.php", "id=", "&id1=156&id4=%23FF73FF&id5=%23000000&id6=1"},
    {1, "/f/re81.php", "id=", "&id1=81&id4=%237A8CFF&id5=%23C0CACC&id6=%23E3E8EB"},
};
constexpr const char* FormType = "application/x-www-form-urlencoded";

// Hosts of the test's own, so that routing is seen to follow the configuration.
const StandInHosts Hosts = {"signs.test", "version.test", "files.test", "/pkg/vink.zip"};
// One Host header per service; the version one differs in case and carries a port, to show that
// matching ignores both.
const httplib::Headers OnService = {{"Host", "signs.test"}};
const httplib::Headers OnVersion = {{"Host", "Version.Test:8080"}};
const httplib::Headers OnPackage = {{"Host", "files.test"}};

// A server on a free loopback port, serving on its own thread, with its access log.
class RunningServer {
 public:
  // Problems are reported with EXPECT, since a constructor cannot stop the test with ASSERT; a
  // server that fails to bind gets no serving thread.
  RunningServer(const std::string& package, PictureSeal seal) {
    StandInConfig config;
    config.hosts = Hosts;
    config.styles = Styles;
    config.version = "6.5";
    std::string problem;
    // When the bytes are refused, the configuration keeps its default package.
    auto file = PackageFromBytes(package, problem);
    EXPECT_TRUE(file) << problem;
    if (file) config.package = std::move(*file);
    config.seal = std::move(seal);
    // Server threads call this for each access line; it appends under the lock and wakes any LogOf
    // waiter.
    config.log = [this](std::string_view line) {
      std::lock_guard lock(mutex_);
      log_.emplace_back(line);
      logged_.notify_all();
    };
    // The log callback captures `this`, so the object must stay where it is for the life of the
    // server.
    server_ = std::make_unique<StandInServer>(std::move(config));
    // Port 0 lets the system pick a free port; Bind returns it, or a value of 0 or less with
    // `problem` set.
    port_ = server_->Bind("127.0.0.1", 0, problem);
    EXPECT_GT(port_, 0) << problem;
    if (port_ > 0) serving_ = std::thread([this] { server_->Serve(); });
  }
  // Stop is called before the serving thread is joined; the join is skipped when binding failed
  // and no thread exists.
  ~RunningServer() {
    server_->Stop();
    if (serving_.joinable()) serving_.join();
  }

  httplib::Client Client() const {
    httplib::Client client("127.0.0.1", port_);
    client.set_connection_timeout(10s);
    client.set_read_timeout(20s);
    // With decompression off, bodies arrive exactly as sent and can be compared byte for byte.
    client.set_decompress(false);
    return client;
  }

  // The log once it holds `count` lines, waiting at most a few seconds for them.
  std::vector<std::string> LogOf(std::size_t count) {
    std::unique_lock lock(mutex_);
    // After 10 s the wait gives up and returns the lines there are, so a test can see fewer than
    // it asked for.
    logged_.wait_for(lock, 10s, [&] { return log_.size() >= count; });
    return log_;
  }

 private:
  std::unique_ptr<StandInServer> server_;
  std::thread serving_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable logged_;
  std::vector<std::string> log_;
};

// The picture path of a sign page, as the program cuts it out.
std::string PicturePath(const std::string& page) {
  // Takes the text between the first "../" and the next "\">" after it: a page with
  // src="../pic/abc.jpg"> gives "pic/abc.jpg". If either marker is missing, it returns "".
  const auto left = page.find("../");
  if (left == std::string::npos) return "";
  const auto right = page.find("\">", left + 3);
  if (right == std::string::npos) return "";
  return page.substr(left + 3, right - left - 3);
}

// Whether `picture` is the sign photo of `style` carrying `words`.
bool IsSignPhoto(const std::string& picture, int style, std::string_view words) {
  // The reply must start with the JPEG start-of-image bytes and equal a picture rendered here from
  // the same style and words.
  return picture.starts_with("\xFF\xD8") && picture == RenderSignPicture(style, words);
}

// Whether some line of `log` holds every one of `parts`.
bool Logged(const std::vector<std::string>& log, const std::vector<std::string>& parts) {
  // True when at least one line contains every part.
  return std::any_of(log.begin(), log.end(), [&](const std::string& line) {
    return std::all_of(parts.begin(), parts.end(),
                       [&](const std::string& part) { return line.find(part) != std::string::npos; });
  });
}

class StandInServerTest : public ::testing::Test {
 protected:
  httplib::Client Client() const { return server_.Client(); }
  std::vector<std::string> LogOf(std::size_t count) { return server_.LogOf(count); }

  // Declared before server_, so the package is built before the server is constructed from it.
  const std::string package_ = UpdatePackage("6.5", 2500000);
  // A random seal means no other instance can read this server's pictures.
  RunningServer server_{package_, PictureSeal::Random()};
};

TEST_F(StandInServerTest, SignPostGivesAPageWhosePicturePathServesTheJpeg) {
  auto client = Client();
  const std::string body = "id=%E4%B8%AD%E6%96%87AB&id1=156&id4=%23FF73FF&id5=%23000000&id6=1";
  const auto reply = client.Post("/p/re119.php", OnService, body, FormType);
  ASSERT_TRUE(reply);
  ASSERT_EQ(reply->status, 200) << reply->body;
  // The page reads the same after escape decoding: CRLF line ends, no escapes.
  EXPECT_EQ(reply->body.find('%'), std::string::npos);
  EXPECT_EQ(reply->body.find('\\'), std::string::npos);
  for (std::size_t at = reply->body.find('\n'); at != std::string::npos; at = reply->body.find('\n', at + 1)) {
    ASSERT_TRUE(at > 0 && reply->body[at - 1] == '\r');
  }
  const std::string path = PicturePath(reply->body);
  // The picture path is "pic/" plus the sealed name plus ".jpg".
  ASSERT_TRUE(path.starts_with("pic/") && path.ends_with(".jpg")) << reply->body;

  const auto picture = client.Get("/" + path, OnService);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->status, 200);
  EXPECT_EQ(picture->get_header_value("Content-Type"), "image/jpeg");
  // Marked immutable, since a sealed path always stands for the same picture.
  EXPECT_NE(picture->get_header_value("Cache-Control").find("immutable"), std::string::npos);
  EXPECT_TRUE(IsSignPhoto(picture->body, 0, "\xE4\xB8\xAD\xE6\x96\x87" "AB"));

  // The same post names the same picture; other words another one.
  EXPECT_EQ(PicturePath(client.Post("/p/re119.php", OnService, body, FormType)->body), path);
  const auto other = client.Post("/p/re119.php", OnService, "id=XY&id1=156&id4=%23FF73FF&id5=%23000000&id6=1", FormType);
  EXPECT_NE(PicturePath(other->body), path);

  // The log tells a post and the fetch of its picture by the picture's tag.
  const std::string tag = SealTag(path.substr(4, path.size() - 8));
  const auto log = LogOf(5);
  // words=8B is the decoded length: two three-byte characters plus "AB".
  EXPECT_TRUE(Logged(log, {"\"POST /p/re119.php\" 200", "style=0 words=8B picture=" + tag}));
  // The fetched path itself is logged only as "[sealed]".
  EXPECT_TRUE(Logged(log, {"\"GET /pic/[sealed]\" 200", "style=0 picture=" + tag}));
}

TEST_F(StandInServerTest, MalformedRequestsGetAClearError) {
  auto client = Client();
  const std::string good = "id=AB&id1=156&id4=%23FF73FF&id5=%23000000&id6=1";
  struct Case {
    const char* path;
    std::string body;
    const char* type;
    int status;
  };
  // 400 for a form that matches no style or is not UTF-8, or style 0's form sent to style 1's
  // endpoint; 404 for an endpoint no style has; 415 for the wrong content type; 413 for a 2 MiB
  // body and for 1025 words.
  const Case cases[] = {
      {"/p/re119.php", "id=AB&id1=999", FormType, 400},
      {"/p/re119.php", "id=%E4%B8&id1=156&id4=%23FF73FF&id5=%23000000&id6=1", FormType, 400},
      {"/f/re81.php", good, FormType, 400},
      {"/p/re86.php", good, FormType, 404},
      {"/p/re119.php", good, "text/plain", 415},
      {"/p/re119.php", std::string(2 << 20, 'a'), FormType, 413},
      // More words than a sign holds.
      {"/p/re119.php", "id=" + std::string(1025, 'W') + "&id1=156&id4=%23FF73FF&id5=%23000000&id6=1", FormType, 413},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + (" " + c.body.substr(0, 60)));
    const auto reply = client.Post(c.path, OnService, c.body, c.type);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, c.status);
  }
  const std::string sealed = PicturePath(client.Post("/p/re119.php", OnService, good, FormType)->body);
  // An unsealed name, the sealed name ending in ".png", the sealed name with its last character
  // dropped, a GET on a post endpoint (405), and an unknown path.
  const std::pair<std::string, int> reads[] = {
      {"/pic/0000000000000000.jpg", 404},
      {"/" + sealed.substr(0, sealed.size() - 4) + ".png", 404},
      {"/" + sealed.substr(0, sealed.size() - 5) + ".jpg", 404},
      {"/p/re119.php", 405},
      {"/nothing", 404}};
  for (const auto& [path, status] : reads) {
    const auto reply = client.Get(path, OnService);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, status) << path;
  }
  // The server is still there.
  EXPECT_EQ(client.Post("/p/re119.php", OnService, good, FormType)->status, 200);
}

TEST_F(StandInServerTest, VersionChannelPublishesTheVersionBetweenTheFirstTwoAmpersands) {
  auto client = Client();
  const auto reply = client.Get("/fcg-bin/cgi_get_portrait.fcg?uins=509183726", OnVersion);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
  const std::string& body = reply->body;
  // The version must be the text between the first and second '&' of the reply.
  const auto first = body.find('&');
  ASSERT_NE(first, std::string::npos);
  const auto second = body.find('&', first + 1);
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(body.substr(first + 1, second - first - 1), "6.5");
  // Another uins value on the same path gets 404.
  EXPECT_EQ(client.Get("/fcg-bin/cgi_get_portrait.fcg?uins=1", OnVersion)->status, 404);
}

TEST_F(StandInServerTest, PackageAnswersTheProbeAndEveryRange) {
  auto client = Client();
  // A plain GET returns the whole package with its full length.
  const auto probe = client.Get("/pkg/vink.zip", OnPackage);
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->status, 200);
  EXPECT_EQ(probe->get_header_value("Content-Length"), std::to_string(package_.size()));
  EXPECT_EQ(probe->body, package_);

  const std::uint64_t size = package_.size();
  const std::string last = std::to_string(size - 1), total = std::to_string(size);
  struct Case {
    std::string range;
    int status;
    std::string contentRange;
    std::uint64_t first = 0, count = 0;
  };
  const Case cases[] = {
      {"bytes=0-1048575", 206, "bytes 0-1048575/" + total, 0, 1048576},
      {"bytes=1048576-2097151", 206, "bytes 1048576-2097151/" + total, 1048576, 1048576},
      // The last range ends at the total, one past the last byte.
      {"bytes=2097152-" + total, 206, "bytes 2097152-" + last + "/" + total, 2097152, size - 2097152},
      {"bytes=-10", 206, "bytes " + std::to_string(size - 10) + "-" + last + "/" + total, size - 10, 10},
      {"bytes=" + total + "-", 416, "bytes */" + total},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    const auto reply = client.Get("/pkg/vink.zip", {{"Host", "files.test"}, {"Range", c.range}});
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, c.status);
    EXPECT_EQ(reply->get_header_value("Content-Range"), c.contentRange);
    if (c.status == 206) {
      EXPECT_EQ(reply->get_header_value("Content-Length"), std::to_string(c.count));
      // Compared with == inside EXPECT_TRUE, so a failure does not print megabytes of body.
      EXPECT_TRUE(reply->body == package_.substr(c.first, c.count));
    }
  }
}

// An instance keeps nothing of a make: another one with the same secret serves the
// picture, and one with another secret knows nothing of it.
TEST_F(StandInServerTest, APictureMadeThroughOneInstanceIsServedByAnyWithTheSameSecret) {
  testing::TempFolder folder;
  const std::string secret = (folder.Path() / "secret").string();
  // A 32-byte secret, made owner-only before the seal reads it.
  std::ofstream(secret, std::ios::binary) << "0123456789abcdef0123456789abcdef";
  ::chmod(secret.c_str(), 0600);
  std::string problem;
  const auto seal = PictureSeal::FromSecretFile(secret, problem);
  ASSERT_TRUE(seal) << problem;
  // Two servers share one seal, and the fixture's own server has a random one.
  RunningServer first(package_, *seal), second(package_, *seal);

  const auto made = first.Client().Post("/f/re81.php", OnService,
                                         "id=%E4%B8%BE%E7%89%8C&id1=81&id4=%237A8CFF&id5=%23C0CACC&id6=%23E3E8EB",
                                         FormType);
  ASSERT_TRUE(made);
  ASSERT_EQ(made->status, 200) << made->body;
  const std::string path = "/" + PicturePath(made->body);
  // The picture is fetched from the making instance and from the other, and both bodies must be
  // identical.
  const auto here = first.Client().Get(path, OnService);
  const auto there = second.Client().Get(path, OnService);
  ASSERT_TRUE(here && there);
  EXPECT_EQ(there->status, 200);
  EXPECT_TRUE(IsSignPhoto(there->body, 1, "\xE4\xB8\xBE\xE7\x89\x8C"));
  EXPECT_TRUE(there->body == here->body);
  // The fixture's server, with its random seal, cannot open the sealed name.
  EXPECT_EQ(Client().Get(path, OnService)->status, 404);
}

// The log keeps the style and the sizes of a make, never the words, whether the post
// is taken or refused, nor the sealed address that carries them.
TEST_F(StandInServerTest, NoLogLineHoldsTheWords) {
  auto client = Client();
  const std::string words = "Secret%20Words%E4%B8%AD";
  // One accepted post, one refused for a changed id1 (400), and one whose words exceed the limit
  // (413).
  const std::string posts[] = {
      "id=" + words + "&id1=156&id4=%23FF73FF&id5=%23000000&id6=1",
      "id=" + words + "&id1=999&id4=%23FF73FF&id5=%23000000&id6=1",
      "id=" + words + std::string(1100, 'x') + "&id1=156&id4=%23FF73FF&id5=%23000000&id6=1",
  };
  std::string sealed;
  for (const std::string& body : posts) {
    const auto reply = client.Post("/p/re119.php", OnService, body, FormType);
    ASSERT_TRUE(reply);
    // Only the accepted post gives a page; substr(4) drops "pic/" to leave the sealed name.
    if (reply->status == 200) sealed = PicturePath(reply->body).substr(4);
  }
  ASSERT_FALSE(sealed.empty());
  ASSERT_EQ(client.Get("/pic/" + sealed, OnService)->status, 200);
  // The GET and the refused POST on the picture add two lines to the three posts, making the five
  // the log must hold.
  ASSERT_EQ(client.Post("/pic/" + sealed, OnService, "x", FormType)->status, 405);
  const auto log = LogOf(5);
  ASSERT_EQ(log.size(), 5u);
  for (const std::string& line : log) {
    for (const std::string& secret : {std::string("Secret"), std::string("Words"), std::string("\xE4\xB8\xAD"),
                                      std::string("%E4"), sealed.substr(0, 16)}) {
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
  }
}

// Ten range requests at once, as the downloader sends them, each on its connection.
TEST_F(StandInServerTest, ServesManyRangesAtOnce) {
  constexpr std::uint64_t Range = 262144;
  // The number of ranges is rounded up: a 2,500,000-byte package gives 10 ranges of 256 KiB, the
  // last one short.
  const std::uint64_t count = (package_.size() + Range - 1) / Range;
  std::vector<std::string> parts(count);
  std::vector<std::thread> threads;
  for (std::uint64_t n = 0; n < count; ++n) {
    // Each thread has its own client and connection, and writes only its own element of `parts`,
    // so no lock is needed.
    threads.emplace_back([&, n] {
      auto client = Client();
      // The last range ends at the size, one past the last byte, which the server clips; the
      // others end at their own last byte.
      const std::uint64_t end = n + 1 == count ? package_.size() : (n + 1) * Range - 1;
      const auto reply = client.Get("/pkg/vink.zip", {{"Host", "files.test"},
                                                      {"Range", "bytes=" + std::to_string(n * Range) + "-" +
                                                                    std::to_string(end)}});
      // A failed range leaves its part empty, so the joined bytes cannot match.
      if (reply && reply->status == 206) parts[n] = reply->body;
    });
  }
  for (auto& thread : threads) thread.join();
  std::string joined;
  for (const auto& part : parts) joined += part;
  EXPECT_TRUE(joined == package_);
}

// Each service answers under its own host alone; a host that none has is misdirected.
TEST_F(StandInServerTest, EachServiceAnswersUnderItsHostOnly) {
  auto client = Client();
  struct Case {
    const char* host;
    const char* path;
    int status;
  };
  // Host names match case-insensitively and without their port. Each path answers only on its own
  // service's host (404 elsewhere), and a host no service has gets 421.
  const Case cases[] = {
      {"files.test", "/pkg/vink.zip", 200},
      {"FILES.test:80", "/pkg/vink.zip", 200},
      {"signs.test", "/pkg/vink.zip", 404},
      {"version.test", "/pkg/vink.zip", 404},
      {"files.test", "/vink.zip", 404},
      {"files.test", "/fcg-bin/cgi_get_portrait.fcg?uins=509183726", 404},
      {"version.test", "/fcg-bin/cgi_get_portrait.fcg?uins=509183726", 200},
      {"127.0.0.1", "/fcg-bin/cgi_get_portrait.fcg?uins=509183726", 421},
      {"www.vobta.example", "/pkg/vink.zip", 421},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.host) + c.path);
    const auto reply = client.Get(c.path, {{"Host", c.host}});
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, c.status);
  }
  // A POST to the package path gets 405.
  EXPECT_EQ(client.Post("/pkg/vink.zip", OnPackage, "x", FormType)->status, 405);
}

// The services of a build answer where the program of the same build asks.
TEST(StandInHostsTest, AreThoseTheProgramReaches) {
  // The build's hosts must be the host and path parts of the service, version and package
  // addresses the program itself uses.
  const StandInHosts hosts = BuildHosts();
  EXPECT_EQ(hosts.service, UrlHost("http://" + std::string(ServiceHost) + "/"));
  EXPECT_EQ(hosts.version, UrlHost(VersionUrl));
  EXPECT_EQ(hosts.package, UrlHost(PackageUrl));
  EXPECT_EQ(hosts.packagePath, UrlPath(PackageUrl));
}

}  // namespace
}  // namespace signmaker::services
