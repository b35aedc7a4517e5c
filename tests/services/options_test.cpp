/*
 * Tests ParseOptions, which turns a command line into options, or returns nothing and sets a
 * problem text. The first test checks the defaults that an empty line gives, then reads every
 * option once, in the "--name value" or "--name=value" form. The second test checks that each bad
 * line is refused and that it comes with a non-empty reason.
 */
#include "services/options.h"

#include <gtest/gtest.h>

namespace signmaker::services {
namespace {

TEST(OptionsTest, ReadsEachOptionInBothForms) {
  std::string problem;
  const auto defaults = ParseOptions({}, problem);
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->address, "127.0.0.1");
  EXPECT_EQ(defaults->port, 0);
  EXPECT_EQ(defaults->publishVersion, "6.4");
  EXPECT_TRUE(defaults->secretFile.empty());
  EXPECT_FALSE(defaults->printHosts);
  EXPECT_FALSE(defaults->printVersion);

  // The two forms are mixed on one line. --hosts and --version take no value and set printHosts
  // and printVersion.
  const auto options =
      ParseOptions({"--port", "8123", "--publish-version=6.5", "--package-size", "3000000", "--address=::",
                    "--max-connections", "200", "--max-connections-per-address=0", "--idle-timeout=30",
                    "--stop-timeout", "5", "--secret-file", "/etc/secret", "--hosts", "--version"},
                   problem);
  ASSERT_TRUE(options) << problem;
  EXPECT_EQ(options->port, 8123);
  EXPECT_EQ(options->publishVersion, "6.5");
  EXPECT_EQ(options->packageSize, 3000000u);
  EXPECT_EQ(options->address, "::");
  EXPECT_EQ(options->maxConnections, 200u);
  EXPECT_EQ(options->maxConnectionsPerAddress, 0u);
  EXPECT_EQ(options->idleSeconds, 30);
  EXPECT_EQ(options->stopSeconds, 5);
  EXPECT_EQ(options->secretFile, "/etc/secret");
  EXPECT_TRUE(options->printHosts);
  EXPECT_TRUE(options->printVersion);

  const auto files = ParseOptions({"--package-file", "/srv/vink.zip", "--write-version-reply=/srv/v.js"}, problem);
  ASSERT_TRUE(files) << problem;
  EXPECT_EQ(files->packageFile, "/srv/vink.zip");
  EXPECT_EQ(files->versionReplyFile, "/srv/v.js");
}

TEST(OptionsTest, RefusesBadCommandLinesWithAReason) {
  // The cases cover a missing value and out-of-range numbers: port 70000 or -1, max-connections 0
  // or 10001, idle-timeout 0 and stop-timeout 601. They also cover text after digits ("80x"),
  // empty values, a publish version holding '&', a package size given together with a package
  // file, an unknown option and a bare word.
  const std::vector<std::vector<std::string>> bad = {
      {"--port"},
      {"--port", "70000"},
      {"--port", "-1"},
      {"--port", "80x"},
      {"--publish-version", ""},
      {"--publish-version", "6&5"},
      // --version prints the program's own; it publishes nothing.
      {"--version", "6.5"},
      {"--version=6.5"},
      {"--package-size", "2000000000"},
      {"--package-size", "10", "--package-file", "/srv/vink.zip"},
      {"--package-file="},
      {"--address", ""},
      {"--max-connections", "0"},
      {"--max-connections", "10001"},
      {"--max-connections-per-address", "-1"},
      {"--idle-timeout", "0"},
      {"--stop-timeout", "601"},
      {"--secret-file", ""},
      {"--hosts=yes"},
      {"--colour", "red"},
      {"8080"},
  };
  for (const auto& arguments : bad) {
    std::string problem;
    // front() names the failing case in the message.
    EXPECT_FALSE(ParseOptions(arguments, problem)) << arguments.front();
    EXPECT_FALSE(problem.empty()) << arguments.front();
  }
}

}  // namespace
}  // namespace signmaker::services
