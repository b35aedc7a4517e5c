// signmaker-services as a program: what it prints, and how it lives with its log and
// with its end under clients that take their time.

#include <fcntl.h>
#include <unistd.h>

#include <httplib.h>

#include <gtest/gtest.h>

#include <future>

#include "services/stand_in_server.h"
#include "services/version_reply.h"
#include "tests/services/raw_client.h"
#include "tests/services/services_process.h"
#include "tests/support/temp_folder.h"

namespace signmaker::services {
namespace {

using namespace std::chrono_literals;

TEST(ServicesProcessTest, CommandsThatEndAtOnce) {
  testing::TempFolder folder;
  const std::string reply = (folder.Path() / "version.js").string();
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string output;
  };
  const Case cases[] = {
      {{"--version"}, 0, "signmaker-services " SIGNMAKER_VERSION "\n"},
      // The option that published a version before is no longer taken for one.
      {{"--version", "6.5"}, 2, ""},
      {{"--publish-version", "6.5", "--write-version-reply", reply}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const ProgramRun run = RunServices(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.output, c.output);
  }
  EXPECT_EQ(testing::ReadAll(reply), VersionReply(BuildHosts().version, "6.5"));
}

// Standard error goes to a reader that is gone (a closed pipe, a journal restarted): the
// log is lost, the service is not.
TEST(ServicesProcessTest, ServesOnWhenTheReaderOfItsLogIsGone) {
  ServicesProcess services({}, ServicesProcess::Log::Orphaned);
  ASSERT_GT(services.Port(), 0);
  httplib::Client client("127.0.0.1", services.Port());
  client.set_read_timeout(20s);
  for (int i = 0; i < 20; ++i) {
    const auto reply = client.Get("/fcg-bin/cgi_get_portrait.fcg?uins=509183726", {{"Host", "nowhere.test"}});
    ASSERT_TRUE(reply) << "request " << i;
    EXPECT_EQ(reply->status, 421);
  }
  EXPECT_EQ(services.Terminate(30s), 0);
}

// SIGTERM while a client reads a large package slowly: the program ends within its stop
// time instead of waiting for the reader.
TEST(ServicesProcessTest, SigtermEndsItWithinTheStopTimeUnderASteadyReader) {
  testing::TempFolder folder;
  const auto package = folder.Path() / "vink.zip";
  constexpr std::uint64_t Size = 64 << 20;
  {
    const int fd = ::open(package.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::ftruncate(fd, Size), 0);
    ::close(fd);
  }
  ServicesProcess services({"--package-file", package.string(), "--stop-timeout", "1"});
  ASSERT_GT(services.Port(), 0);
  const std::string hosts = RunServices({"--hosts"}).output;
  const std::string packageUrl = hosts.substr(hosts.find("package http://") + 15);
  const std::string host = packageUrl.substr(0, packageUrl.find_first_of(":/"));
  const std::string path = packageUrl.substr(packageUrl.find('/'), packageUrl.find('\n') - packageUrl.find('/'));

  RawClient reader(services.Port());
  reader.Send("GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n");
  const auto head = reader.ReadReply(true);
  ASSERT_TRUE(head);
  ASSERT_EQ(head->status, 200) << head->head;
  std::size_t taken = reader.Drain(1 << 20);
  auto ending = std::async(std::launch::async, [&services] { return services.Terminate(30s); });
  // About 3 MB/s: the whole package would take some 20 s.
  while (ending.wait_for(20ms) != std::future_status::ready) {
    const std::size_t got = reader.Drain(64 << 10);
    taken += got;
    if (got < (64 << 10)) break;
  }
  EXPECT_EQ(ending.get(), 0);
  taken += reader.Drain(Size);
  EXPECT_LT(taken, Size);
}

}  // namespace
}  // namespace signmaker::services
