#include "services/update_package.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/temp_folder.h"

namespace signmaker::services {
namespace {

namespace fs = std::filesystem;

// Runs a shell command and gives its standard output and exit status.
std::pair<std::string, int> RunShell(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {"", -1};
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  return {output, pclose(pipe)};
}

class UpdatePackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v unzip >/dev/null 2>&1") != 0) GTEST_SKIP() << "unzip is not installed";
  }
  std::string Write(const std::string& bytes) {
    const fs::path path = folder_ / "package.zip";
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  testing::TempFolder temp_;
  const fs::path folder_ = temp_.Path();
};

// An independent reader checks the archive: structure, checksums and contents.
TEST_F(UpdatePackageTest, IsAZipThatAnUnzipperAcceptsWithItsEntriesIntact) {
  const std::string binary = std::string("\0\x01\xFF\r\n", 5) + std::string(70000, 'x');
  const std::string zip = Write(StoredZip({{"a.txt", "hello\n"}, {"dir/b.bin", binary}, {"empty", ""}}));
  EXPECT_EQ(RunShell("unzip -tq '" + zip + "'").second, 0);
  EXPECT_EQ(RunShell("unzip -p '" + zip + "' a.txt").first, "hello\n");
  EXPECT_EQ(RunShell("unzip -p '" + zip + "' dir/b.bin").first, binary);
  EXPECT_EQ(RunShell("unzip -p '" + zip + "' empty").first, "");
}

TEST_F(UpdatePackageTest, PackageHoldsAReadmeAndDataOfTheAskedSize) {
  const std::string package = UpdatePackage("6.5", 300000);
  EXPECT_EQ(package, UpdatePackage("6.5", 300000));
  EXPECT_GT(package.size(), 300000u);
  const std::string zip = Write(package);
  EXPECT_EQ(RunShell("unzip -tq '" + zip + "'").second, 0);
  EXPECT_NE(RunShell("unzip -p '" + zip + "' readme.txt").first.find("signmaker 6.5"), std::string::npos);
  EXPECT_EQ(RunShell("unzip -p '" + zip + "' signmaker/update.dat | wc -c").first, "300000\n");
}

// A package of one's own is served as it is, when it is a regular file within the limit.
TEST_F(UpdatePackageTest, PackageFromAFileIsTakenWhole) {
  const std::string bytes = std::string("PK\x03\x04\0", 5) + std::string(5000, 'z');
  const std::string path = Write(bytes);
  std::string problem;
  const auto package = PackageFromFile(path, 5005, problem);
  ASSERT_TRUE(package) << problem;
  EXPECT_TRUE(*package == bytes);

  const std::string refused[] = {path, folder_.string(), (folder_ / "missing.zip").string()};
  for (const std::string& file : refused) {
    problem.clear();
    EXPECT_FALSE(PackageFromFile(file, file == path ? 5004 : 5005, problem)) << file;
    EXPECT_FALSE(problem.empty()) << file;
  }
}

}  // namespace
}  // namespace signmaker::services
