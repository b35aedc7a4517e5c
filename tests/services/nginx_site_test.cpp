// The nginx site that the services' package ships, as a deployment runs it: nginx on
// loopback in front of two instances of signmaker-services that share a secret. The
// program's own make command and HTTP client reach it under the build's host names.

#include <sys/stat.h>

#include <httplib.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>

#include "app/startup_checks.h"
#include "maker/make_sign.h"
#include "platform/code_conversion.h"
#include "platform/http.h"
#include "platform/runtime.h"
#include "resources/update_window_def.h"
#include "services/stand_in_server.h"
#include "services/update_package.h"
#include "tests/services/nginx_site.h"
#include "tests/services/services_process.h"
#include "tests/support/nginx_server.h"
#include "tests/support/temp_folder.h"
#include "web/text_between.h"
#include "web/url_parts.h"

namespace signmaker::services {
namespace {

using namespace std::chrono_literals;

void WriteFile(const std::filesystem::path& path, const std::string& bytes, mode_t mode = 0644) {
  std::ofstream(path, std::ios::binary) << bytes;
  ::chmod(path.c_str(), mode);
}

std::string AsString(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

class NginxSiteTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { shared_ = new Deployment(); }
  static void TearDownTestSuite() {
    delete shared_;
    shared_ = nullptr;
  }

  // Two instances with one secret, the files that nginx serves, and nginx with the site.
  struct Deployment {
    Deployment() {
      const auto files = folder.Path() / "files";
      std::filesystem::create_directories(files);
      std::filesystem::create_directories(folder.Path() / "logs");
      WriteFile(folder.Path() / "secret", "a secret shared by the instances", 0600);
      WriteFile(files / UrlPath(PackageUrl).substr(1), package);
      EXPECT_EQ(RunServices({"--publish-version", "6.5", "--write-version-reply", (files / "version.js").string()})
                    .exitCode,
                0);
      const std::vector<std::string> options = {"--secret-file", (folder.Path() / "secret").string(),
                                                "--max-connections-per-address", "0"};
      first = std::make_unique<ServicesProcess>(options);
      second = std::make_unique<ServicesProcess>(options);

      const std::string site = NginxSite(files, folder.Path() / "logs", {first->Port(), second->Port()});
      nginx = std::make_unique<testing::NginxServer>(testing::NginxServer::Site{site});

      // The program reaches its three hosts, on port 80, at nginx; the variable is read
      // once, before the program's first request.
      const StandInHosts hosts = BuildHosts();
      const std::string route = ":80:127.0.0.1:" + std::to_string(nginx->Port());
      ::setenv("SIGNMAKER_CONNECT_TO",
               (hosts.service + route + "," + hosts.version + route + "," + hosts.package + route).c_str(), 1);
    }

    testing::TempFolder folder;
    const std::string package = UpdatePackage("6.5", 2500000);
    std::unique_ptr<ServicesProcess> first, second;
    std::unique_ptr<testing::NginxServer> nginx;
  };

  void SetUp() override {
    ASSERT_GT(shared_->nginx->Port(), 0) << shared_->nginx->ErrorLog();
    ASSERT_GT(shared_->first->Port(), 0);
    ASSERT_GT(shared_->second->Port(), 0);
  }

  static httplib::Client Direct(int port) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(20s);
    client.set_decompress(false);
    return client;
  }

  static Deployment* shared_;
};
NginxSiteTest::Deployment* NginxSiteTest::shared_ = nullptr;

TEST_F(NginxSiteTest, TheProgramMakesASignThroughNginxThatEitherInstanceDraws) {
  const Text words = "Zebra42 举牌";
  const MakeResult made = MakeSign(words, {}, true, 3, platform::HttpClient::Default(), platform::CodeConversion::Default(),
                                   platform::Runtime::Default());
  ASSERT_EQ(made.kind, MakeResult::Kind::Made) << made.reason;
  ASSERT_TRUE(made.pictureUrl.starts_with(ServiceRoot + "pic/")) << made.pictureUrl;
  ASSERT_GT(made.picture.size(), 2u);
  EXPECT_EQ(made.picture[0], 0xFF);
  EXPECT_EQ(made.picture[1], 0xD8);

  // Neither instance keeps the picture: each draws it from its address.
  const std::string path = made.pictureUrl.substr(ServiceRoot.size() - 1);
  for (const ServicesProcess* instance : {shared_->first.get(), shared_->second.get()}) {
    const auto drawn = Direct(instance->Port()).Get(path, {{"Host", BuildHosts().service}});
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->status, 200);
    EXPECT_TRUE(drawn->body == AsString(made.picture));
  }
  // nginx has the picture by its address, and its log keeps neither words nor address.
  const auto cached = Direct(shared_->nginx->Port()).Get(path, {{"Host", BuildHosts().service}});
  ASSERT_TRUE(cached);
  EXPECT_TRUE(cached->body == AsString(made.picture));
  const std::string log = testing::ReadAll(shared_->folder.Path() / "logs" / "signmaker-services.log");
  EXPECT_NE(log.find("\"POST /p/re105.php\" 200"), std::string::npos) << log;
  EXPECT_NE(log.find("\"GET /pic/[sealed]\" 200"), std::string::npos) << log;
  for (const std::string& kept : {std::string("Zebra"), path.substr(5, 16)}) {
    EXPECT_EQ(log.find(kept), std::string::npos) << log;
  }
}

TEST_F(NginxSiteTest, NginxServesTheVersionAndThePackageAsFilesWithRanges) {
  platform::HttpClient& client = platform::HttpClient::Default();
  platform::HttpReply reply;
  ASSERT_TRUE(client.Get(Text(VersionUrl), &reply).IsOk());
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(TextBetween(AsString(reply.body), "&", "&"), "6.5");

  // The downloader's probe and ranges; the last range ends at the total, one past the
  // last byte, and is answered with the bytes there are.
  const std::string& package = shared_->package;
  const std::uint64_t size = package.size();
  struct Case {
    std::string range;
    int status;
    std::uint64_t first, count;
  };
  const Case cases[] = {
      {"", 200, 0, size},
      {"Range:bytes=0-1048575", 206, 0, 1048576},
      {"Range:bytes=1048576-2097151", 206, 1048576, 1048576},
      {"Range:bytes=2097152-" + std::to_string(size), 206, 2097152, size - 2097152},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    std::unique_ptr<platform::HttpStream> stream;
    ASSERT_TRUE(client.Open(Text(PackageUrl), c.range, "signmaker", true, &stream).IsOk());
    EXPECT_EQ(stream->ReplyStatus(), c.status);
    EXPECT_EQ(stream->ContentLength(), std::to_string(c.count));
    std::string body;
    std::uint8_t piece[65536];
    std::size_t count = 0;
    while (stream->Read(piece, sizeof piece, &count).IsOk() && count > 0) body.append(piece, piece + count);
    EXPECT_TRUE(body == package.substr(c.first, c.count));
  }
  const auto probe = Direct(shared_->nginx->Port()).Head(UrlPath(PackageUrl), {{"Host", BuildHosts().package}});
  ASSERT_TRUE(probe);
  EXPECT_FALSE(probe->get_header_value("ETag").empty());
  EXPECT_EQ(probe->get_header_value("Accept-Ranges"), "bytes");

  // nginx alone served them: no instance saw these requests.
  for (const ServicesProcess* instance : {shared_->first.get(), shared_->second.get()}) {
    const std::string log = instance->LogText();
    EXPECT_EQ(log.find("cgi_get_portrait"), std::string::npos) << log;
    EXPECT_EQ(log.find(UrlPath(PackageUrl)), std::string::npos) << log;
  }
}

}  // namespace
}  // namespace signmaker::services
