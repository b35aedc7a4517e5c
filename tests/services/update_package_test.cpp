#include "services/update_package.h"

#include <unistd.h>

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

// What the package's descriptor holds, read back from it.
std::string ContentOf(const PackageFile& package) {
  std::string bytes(package.size, '\0');
  const ssize_t got = ::pread(package.file.Get(), bytes.data(), bytes.size(), 0);
  return got == static_cast<ssize_t>(bytes.size()) ? bytes : std::string();
}

// A package of one's own is served as it is, when it is a regular file within the limit.
TEST_F(UpdatePackageTest, PackageFromAFileIsServedFromTheFileOpenedAtStart) {
  const std::string bytes = std::string("PK\x03\x04\0", 5) + std::string(5000, 'z');
  const std::string path = Write(bytes);
  std::string problem;
  const auto package = OpenPackageFile(path, 5005, problem);
  ASSERT_TRUE(package) << problem;
  EXPECT_EQ(package->size, bytes.size());
  // Replaced on disk, as a deployment replaces it: the file opened is served whole.
  fs::rename(path, folder_ / "old.zip");
  Write("new");
  EXPECT_TRUE(ContentOf(*package) == bytes);

  const auto held = PackageFromBytes(bytes, problem);
  ASSERT_TRUE(held) << problem;
  EXPECT_TRUE(ContentOf(*held) == bytes);

  const std::string refused[] = {(folder_ / "old.zip").string(), folder_.string(), (folder_ / "missing.zip").string()};
  for (const std::string& file : refused) {
    problem.clear();
    EXPECT_FALSE(OpenPackageFile(file, 5004, problem)) << file;
    EXPECT_FALSE(problem.empty()) << file;
  }
}

}  // namespace
}  // namespace signmaker::services
