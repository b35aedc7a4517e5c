// The Windows backend of the run-time services, on the real system.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/code_conversion.h"
#include "platform/runtime.h"
#include "tests/support/status_printer.h"
#include "tests/support/temp_folder.h"

namespace signmaker::platform {
namespace {

namespace fs = std::filesystem;

using testing::At;
using testing::ReadAll;

class ScratchFolder : public ::testing::Test {
 protected:
  // Read-only files would stay behind.
  void TearDown() override {
    for (const auto& entry : fs::directory_iterator(folder_)) {
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
  }
  testing::TempFolder temp_;
  const fs::path folder_ = temp_.Path();
};

TEST(Win32Runtime, FoldersComeWithTheSystemsSeparator) {
  Path desktop;
  ASSERT_TRUE(Runtime::Default().DesktopFolder(&desktop).IsOk());
  ASSERT_FALSE(desktop.Empty());
  EXPECT_EQ(desktop.Native().back(), L'\\');
  EXPECT_TRUE(fs::is_directory(fs::path(desktop.Native())));

  // The skin files go into the current directory.
  Path skins;
  ASSERT_TRUE(Runtime::Default().SkinFolder(&skins).IsOk());
  EXPECT_EQ(skins, At(fs::current_path()));
  EXPECT_NE(skins.Native().back(), L'\\');
}

TEST_F(ScratchFolder, WriteFileCreatesAndReplacesWithExactBytes) {
  const fs::path file = folder_ / L"\u4e3e\u724c.jpg";  // 举牌.jpg
  const Path path = At(file);
  Runtime& runtime = Runtime::Default();
  ASSERT_TRUE(runtime.WriteFile(path, Bytes{0, 1, 2, 0xFF, 0, 9}).IsOk());
  EXPECT_EQ(ReadAll(file), std::string("\x00\x01\x02\xFF\x00\x09", 6));
  // A hidden system file, as the program leaves its skin files, is replaced too.
  ASSERT_TRUE(runtime.SetFileAttributeBits(path, FileAttributeHidden | FileAttributeSystem).IsOk());
  ASSERT_TRUE(runtime.WriteFile(path, Bytes{7, 0}).IsOk());
  EXPECT_EQ(ReadAll(file), std::string("\x07\x00", 2));
  ASSERT_TRUE(runtime.WriteFile(path, Bytes{}).IsOk());
  EXPECT_EQ(fs::file_size(file), 0u);
  // A folder that is not there, with the system's own words for it.
  const Status missing = runtime.WriteFile(At(folder_ / "none" / "x.jpg"), Bytes{1});
  EXPECT_EQ(missing.Code(), StatusCode::SystemError);
  EXPECT_FALSE(missing.Reason().empty());
  EXPECT_EQ(runtime.WriteFile(Path(folder_.native() + L"\\"), Bytes{1}).Code(), StatusCode::InvalidArgument);
  // A folder under the file's name is not replaced, and the bytes written for it go.
  ASSERT_TRUE(fs::create_directory(folder_ / "taken.jpg"));
  EXPECT_FALSE(runtime.WriteFile(At(folder_ / "taken.jpg"), Bytes{1}).IsOk());
  EXPECT_TRUE(fs::is_directory(folder_ / "taken.jpg"));
  // Nothing but the file and the folder is left.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 2);
}

TEST_F(ScratchFolder, AttributesAreSetOnRegularFilesOnly) {
  const fs::path file = folder_ / L"\u76ae\u80a4.she";  // 皮肤.she
  std::ofstream(file) << "x";
  ASSERT_TRUE(Runtime::Default().SetFileAttributeBits(At(file), FileAttributeHidden | FileAttributeSystem).IsOk());
  const DWORD attributes = GetFileAttributesW(file.c_str());
  EXPECT_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY),
            static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  EXPECT_EQ(Runtime::Default().SetFileAttributeBits(At(folder_), FileAttributeHidden).Code(),
            StatusCode::NotRegularFile);
  EXPECT_EQ(Runtime::Default().SetFileAttributeBits(At(folder_ / "missing"), FileAttributeHidden).Code(),
            StatusCode::SystemError);
}

// The mark browsers give their downloads, in the file's Zone.Identifier stream where the
// volume keeps named streams; on one that keeps none (Wine's drives), nothing at all, and
// above all no file of that name beside the picture.
TEST_F(ScratchFolder, AFileFromTheInternetIsMarkedWhereTheVolumeAllows) {
  const fs::path file = folder_ / "pkg.zip";
  std::ofstream(file) << "x";
  ASSERT_TRUE(Runtime::Default().MarkFromInternet(At(file), "http://download.example/vink.zip\r\nZoneId=0").IsOk());
  DWORD flags = 0;
  ASSERT_TRUE(GetVolumeInformationW((folder_.root_path()).c_str(), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0));
  if ((flags & FILE_NAMED_STREAMS) != 0) {
    const std::string mark = ReadAll(fs::path(file.native() + L":Zone.Identifier"));
    EXPECT_EQ(mark, "[ZoneTransfer]\r\nZoneId=3\r\nHostUrl=http://download.example/vink.zip??ZoneId=0\r\n");
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
  EXPECT_EQ(Runtime::Default().MarkFromInternet(At(folder_ / "missing.zip"), "http://x.example/").Code(),
            StatusCode::SystemError);
}

}  // namespace
}  // namespace signmaker::platform
