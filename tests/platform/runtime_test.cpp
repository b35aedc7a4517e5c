/*
 * Checks the Linux run-time backend against a scratch home folder: finding the desktop folder
 * through user-dirs.dirs, finding and making the skin folder under the cache folder, writing files
 * whole, and recording attributes and a download's origin as user extended attributes. Each test
 * runs with HOME pointing at a fresh folder from mkdtemp, and the fixture restores the environment
 * afterwards. Tests that need user extended attributes skip where the file system refuses them
 * with ENOTSUP.
 */
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/code_conversion.h"
#include "platform/runtime.h"
#include "tests/support/status_printer.h"

namespace signmaker::platform {
namespace {

namespace fs = std::filesystem;

// File names on disk are UTF-8; the test's plain literals are GBK.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// A scratch home folder; HOME points into it for the test, and XDG_CONFIG_HOME and
// XDG_CACHE_HOME are unset.
class ScratchHome : public ::testing::Test {
 protected:
  // mkdtemp creates a unique folder that only the user may enter. XDG_CONFIG_HOME is unset so that
  // the user-dirs.dirs written under HOME/.config is the one read. An XDG_CACHE_HOME that was set
  // is saved, so TearDown can put it back.
  void SetUp() override {
    char pattern[] = "/tmp/signmaker-home-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home_ = pattern;
    old_home_ = std::getenv("HOME") ? std::getenv("HOME") : "";
    if (const char* cache = std::getenv("XDG_CACHE_HOME")) old_cache_ = cache;
    setenv("HOME", home_.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_CACHE_HOME");
  }
  // The optional tells a cache variable that was unset apart from one that was set to an empty
  // value, so each state is restored as it was.
  void TearDown() override {
    setenv("HOME", old_home_.c_str(), 1);
    if (old_cache_) {
      setenv("XDG_CACHE_HOME", old_cache_->c_str(), 1);
    } else {
      unsetenv("XDG_CACHE_HOME");
    }
    fs::remove_all(home_);
  }
  // A comment line comes first, as in a real user-dirs.dirs, so the reader must skip comments to
  // find the entry.
  void WriteUserDirs(const std::string& line) {
    fs::create_directories(home_ / ".config");
    std::ofstream(home_ / ".config/user-dirs.dirs") << "# written by the test\n" << line << "\n";
  }

  fs::path home_;
  std::string old_home_;
  std::optional<std::string> old_cache_;
};

// Without the file, or when it names only other folders, the result is HOME/Desktop/. A trailing
// slash in the entry is not doubled. Whichever folder is named must exist afterwards.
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
    // The config folder is cleared each round, so an earlier case's user-dirs.dirs cannot steer
    // the next one.
    fs::remove_all(home_ / ".config");
    if (!c.userDirsLine.empty()) WriteUserDirs(c.userDirsLine);
    Path folder;
    ASSERT_TRUE(Runtime::Default().DesktopFolder(&folder).IsOk());
    const std::string desktop = folder.Native();
    EXPECT_EQ(desktop, home_.string() + "/" + c.expected) << c.userDirsLine;
    EXPECT_TRUE(fs::is_directory(desktop)) << desktop;
  }
}

// The skin files go to the program's folder among the user's cached files, made for
// the user alone, whatever folder the program was started from.
TEST_F(ScratchHome, TheSkinFolderIsTheProgramsOwnInTheCacheFolder) {
  // The name holds non-ASCII characters and a space, to check that it passes unchanged through the
  // environment.
  const std::string elsewhere = (home_ / U8(u8"缓存 folder")).string();
  struct Case {
    const char* name;
    std::optional<std::string> cacheHome;  // XDG_CACHE_HOME; nullopt: unset
    std::string expected;
  };
  // XDG_CACHE_HOME counts only when it is absolute; an empty or relative value falls back to
  // HOME/.cache. A trailing slash is not carried into the result, and a folder that is missing is
  // created.
  const Case cases[] = {
      {"unset", std::nullopt, home_.string() + "/.cache/signmaker"},
      {"empty", "", home_.string() + "/.cache/signmaker"},
      {"not absolute", "relative/cache", home_.string() + "/.cache/signmaker"},
      {"absolute, not there yet, with a trailing slash", elsewhere + "/", elsewhere + "/signmaker"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home_ / ".cache");
    fs::remove_all(elsewhere);
    if (c.cacheHome) {
      setenv("XDG_CACHE_HOME", c.cacheHome->c_str(), 1);
    } else {
      unsetenv("XDG_CACHE_HOME");
    }
    Path folder;
    const Status found = Runtime::Default().SkinFolder(&folder);
    ASSERT_TRUE(found.IsOk()) << found.Reason();
    EXPECT_EQ(folder.Native(), c.expected);
    ASSERT_TRUE(fs::is_directory(c.expected));
    // Both the program's folder and the cache folder holding it must carry owner-only rwx
    // permissions (0700), whether they were made under HOME or elsewhere.
    EXPECT_EQ(fs::status(c.expected).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(fs::path(c.expected).parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
  }
}

// If the cache folder is a file, the call fails with SystemError; if the program's folder is a
// file, it fails with NotRegularFile. Either way, the reason names the path under .cache, and the
// Path, though it held a value beforehand, comes back empty.
TEST_F(ScratchHome, ASkinFolderThatCannotBeMadeSaysWhy) {
  struct Case {
    const char* name;
    const char* file;  // a regular file where a folder is to be, relative to the home folder
    StatusCode code;
  };
  const Case cases[] = {
      {"the cache folder is a file", ".cache", StatusCode::SystemError},
      {"the program's folder is a file", ".cache/signmaker", StatusCode::NotRegularFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home_ / ".cache");
    // For the ".cache" case, the parent is the home folder itself, which already exists.
    fs::create_directories((home_ / c.file).parent_path());
    std::ofstream(home_ / c.file) << "x";
    Path folder{"left over"};
    const Status found = Runtime::Default().SkinFolder(&folder);
    EXPECT_EQ(found.Code(), c.code);
    EXPECT_NE(found.Reason().find(home_.string() + "/.cache"), Text::npos) << found.Reason();
    EXPECT_TRUE(folder.Empty());
  }
}

// A second, shorter write must leave nothing of the first, and an empty write gives a file of zero
// bytes. Zero bytes inside the data are kept as they are.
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
  // A path ending in a slash has no file name, so it is refused as InvalidArgument before anything
  // is written.
  EXPECT_EQ(runtime.WriteFile(Path(home_.string() + "/"), Bytes{1}).Code(),
            StatusCode::InvalidArgument);
  // A folder under the file's name is not replaced, and the bytes written for it go.
  ASSERT_TRUE(fs::create_directory(home_ / "taken.jpg"));
  // The two entries counted below are 举牌.jpg and taken.jpg; any temporary file left by these
  // writes would raise the count.
  EXPECT_FALSE(runtime.WriteFile(Path((home_ / "taken.jpg").native()), Bytes{1}).IsOk());
  EXPECT_TRUE(fs::is_directory(home_ / "taken.jpg"));
  // Nothing but the file and the folder is left.
  EXPECT_EQ(std::distance(fs::directory_iterator(home_), fs::directory_iterator()), 2);
}

// Hidden | System must be stored under user.DOSATTRIB as text, the combined bits in hexadecimal.
// The test skips only when the set fails and reading the attribute reports ENOTSUP.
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

// The origin URL must be stored byte for byte under user.xdg.origin.url, with the same skip rule
// as for the attribute bits.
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
