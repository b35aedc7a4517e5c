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
  EXPECT_EQ(defaults->version, "6.4");
  EXPECT_FALSE(defaults->printHosts);

  const auto options =
      ParseOptions({"--port", "8123", "--version=6.5", "--package-size", "3000000", "--address=::",
                    "--max-connections", "200", "--header-timeout=30", "--hosts"},
                   problem);
  ASSERT_TRUE(options) << problem;
  EXPECT_EQ(options->port, 8123);
  EXPECT_EQ(options->version, "6.5");
  EXPECT_EQ(options->packageSize, 3000000u);
  EXPECT_EQ(options->address, "::");
  EXPECT_EQ(options->maxConnections, 200u);
  EXPECT_EQ(options->headerSeconds, 30);
  EXPECT_TRUE(options->printHosts);

  const auto file = ParseOptions({"--package-file", "/srv/vink.zip"}, problem);
  ASSERT_TRUE(file) << problem;
  EXPECT_EQ(file->packageFile, "/srv/vink.zip");
}

TEST(OptionsTest, RefusesBadCommandLinesWithAReason) {
  const std::vector<std::vector<std::string>> bad = {
      {"--port"},
      {"--port", "70000"},
      {"--port", "-1"},
      {"--port", "80x"},
      {"--version", ""},
      {"--version", "6&5"},
      {"--package-size", "2000000000"},
      {"--package-size", "10", "--package-file", "/srv/vink.zip"},
      {"--package-file="},
      {"--address", ""},
      {"--max-connections", "0"},
      {"--max-connections", "10001"},
      {"--header-timeout", "0"},
      {"--header-timeout", "601"},
      {"--hosts=yes"},
      {"--colour", "red"},
      {"8080"},
  };
  for (const auto& arguments : bad) {
    std::string problem;
    EXPECT_FALSE(ParseOptions(arguments, problem)) << arguments.front();
    EXPECT_FALSE(problem.empty()) << arguments.front();
  }
}

}  // namespace
}  // namespace signmaker::services
