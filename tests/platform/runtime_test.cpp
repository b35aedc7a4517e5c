#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/code_conversion.h"
#include "platform/runtime.h"

namespace signmaker::platform {
namespace {

namespace fs = std::filesystem;

// File names on disk are UTF-8; the test's plain literals are GBK.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// A scratch home folder; HOME and XDG_CONFIG_HOME point into it for the test.
class ScratchHome : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/signmaker-home-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home_ = pattern;
    old_home_ = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home_.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
  }
  void TearDown() override {
    setenv("HOME", old_home_.c_str(), 1);
    fs::remove_all(home_);
  }
  void WriteUserDirs(const std::string& line) {
    fs::create_directories(home_ / ".config");
    std::ofstream(home_ / ".config/user-dirs.dirs") << "# written by the test\n" << line << "\n";
  }

  fs::path home_;
  std::string old_home_;
};

TEST_F(ScratchHome, DesktopFolderFollowsUserDirsAndIsCreated) {
  struct Case {
    std::string userDirsLine;  // empty: no user-dirs.dirs at all
    std::string expected;      // relative to the home folder
  };
  const Case cases[] = {
      {"", "Desktop/"},
      {U8(u8"XDG_DESKTOP_DIR=\"$HOME/桌面\""), U8(u8"桌面/")},
      {"XDG_DESKTOP_DIR=\"$HOME/Work/Desk/\"", "Work/Desk/"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/Docs\"", "Desktop/"},
  };
  for (const Case& c : cases) {
    fs::remove_all(home_ / ".config");
    if (!c.userDirsLine.empty()) WriteUserDirs(c.userDirsLine);
    Path folder;
    ASSERT_TRUE(Runtime::Default().DesktopFolder(&folder).IsOk());
    const std::string desktop = folder.Native();
    EXPECT_EQ(desktop, home_.string() + "/" + c.expected) << c.userDirsLine;
    EXPECT_TRUE(fs::is_directory(desktop)) << desktop;
  }
}

TEST_F(ScratchHome, WriteFileCreatesAndReplacesWithExactBytes) {
  const Path path((home_ / U8(u8"举牌.jpg")).native());
  Runtime& runtime = Runtime::Default();
  ASSERT_TRUE(runtime.WriteFile(path, Bytes{0, 1, 2, 0xFF, 0, 9}).IsOk());
  ASSERT_TRUE(runtime.WriteFile(path, Bytes{7, 0}).IsOk());
  std::ifstream in(home_ / U8(u8"举牌.jpg"), std::ios::binary);
  const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, std::string("\x07\x00", 2));
  ASSERT_TRUE(runtime.WriteFile(path, Bytes{}).IsOk());
  EXPECT_EQ(fs::file_size(home_ / U8(u8"举牌.jpg")), 0u);
  // A folder that is not there, with the system's own words for it.
  const Status missing =
      runtime.WriteFile(Path((home_ / "none/x.jpg").native()), Bytes{1});
  EXPECT_EQ(missing.Code(), StatusCode::SystemError);
  EXPECT_FALSE(missing.Reason().empty());
  EXPECT_EQ(runtime.WriteFile(Path(home_.string() + "/"), Bytes{1}).Code(),
            StatusCode::InvalidArgument);
  // A folder under the file's name is not replaced, and the bytes written for it go.
  ASSERT_TRUE(fs::create_directory(home_ / "taken.jpg"));
  EXPECT_FALSE(runtime.WriteFile(Path((home_ / "taken.jpg").native()), Bytes{1}).IsOk());
  EXPECT_TRUE(fs::is_directory(home_ / "taken.jpg"));
  // Nothing but the file and the folder is left.
  EXPECT_EQ(std::distance(fs::directory_iterator(home_), fs::directory_iterator()), 2);
}

TEST_F(ScratchHome, FileAttributesAreRecordedAsText) {
  const fs::path file = home_ / U8(u8"皮肤.she");
  std::ofstream(file) << "x";
  const bool set = Runtime::Default()
                       .SetFileAttributeBits(Path(file.native()),
                                             FileAttributeHidden | FileAttributeSystem)
                       .IsOk();
  char value[32] = {};
  const ssize_t length = getxattr(file.c_str(), "user.DOSATTRIB", value, sizeof value);
  if (!set && length < 0 && errno == ENOTSUP) GTEST_SKIP() << "no user extended attributes here";
  ASSERT_TRUE(set);
  EXPECT_EQ(std::string(value, static_cast<std::size_t>(length)), "0x6");
}

TEST_F(ScratchHome, AFileFromTheInternetKeepsItsOrigin) {
  const fs::path file = home_ / "pkg.zip";
  std::ofstream(file) << "x";
  const Status marked = Runtime::Default().MarkFromInternet(Path(file.native()), "http://download.example/vink.zip");
  char value[64] = {};
  const ssize_t length = getxattr(file.c_str(), "user.xdg.origin.url", value, sizeof value);
  if (!marked.IsOk() && length < 0 && errno == ENOTSUP) GTEST_SKIP() << "no user extended attributes here";
  ASSERT_TRUE(marked.IsOk()) << marked.Reason();
  EXPECT_EQ(std::string(value, static_cast<std::size_t>(length)), "http://download.example/vink.zip");
}

}  // namespace
}  // namespace signmaker::platform
