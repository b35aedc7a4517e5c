// The Windows backends of the run-time services and the kernel, on the real system.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "platform/code_conversion.h"
#include "platform/kernel.h"
#include "platform/runtime.h"

namespace signmaker::platform {
namespace {

namespace fs = std::filesystem;

// The program's GBK text for a path of the test's.
Text Gbk(const fs::path& path) {
  const std::wstring wide = path.wstring();
  return CodeConversion::Default().Utf16ToGbk(std::u16string(wide.begin(), wide.end()));
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    folder_ = fs::temp_directory_path() / ("signmaker-runtime-" + std::to_string(random()));
    ASSERT_TRUE(fs::create_directory(folder_));
  }
  void TearDown() override {
    for (const auto& entry : fs::directory_iterator(folder_)) {
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  fs::path folder_;
};

TEST(Win32Runtime, FoldersComeWithTheSystemsSeparator) {
  const Text desktop = Runtime::Default().DesktopFolder();
  ASSERT_FALSE(desktop.empty());
  EXPECT_EQ(desktop.back(), '\\');
  const std::u16string wide = CodeConversion::Default().GbkToUtf16(desktop);
  EXPECT_TRUE(fs::is_directory(fs::path(std::wstring(wide.begin(), wide.end()))));

  const Text current = Runtime::Default().CurrentDirectory();
  EXPECT_EQ(current, Gbk(fs::current_path()));
  EXPECT_NE(current.back(), '\\');
}

TEST_F(ScratchFolder, WriteFileCreatesAndReplacesWithExactBytes) {
  const fs::path file = folder_ / L"\u4e3e\u724c.jpg";  // 举牌.jpg
  const Text path = Gbk(file);
  Runtime& runtime = Runtime::Default();
  ASSERT_TRUE(runtime.WriteFile(path, Bytes{0, 1, 2, 0xFF, 0, 9}));
  EXPECT_EQ(ReadAll(file), std::string("\x00\x01\x02\xFF\x00\x09", 6));
  // A hidden system file, as the program leaves its skin files, is replaced too.
  ASSERT_TRUE(runtime.SetFileAttributeBits(path, FileAttributeHidden | FileAttributeSystem));
  ASSERT_TRUE(runtime.WriteFile(path, Bytes{7, 0}));
  EXPECT_EQ(ReadAll(file), std::string("\x07\x00", 2));
  ASSERT_TRUE(runtime.WriteFile(path, Bytes{}));
  EXPECT_EQ(fs::file_size(file), 0u);
  EXPECT_FALSE(runtime.WriteFile(Gbk(folder_ / "none" / "x.jpg"), Bytes{1}));
  EXPECT_FALSE(runtime.WriteFile(Gbk(folder_) + "\\", Bytes{1}));
  // Nothing but the file itself is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(ScratchFolder, AttributesAreSetOnRegularFilesOnly) {
  const fs::path file = folder_ / L"\u76ae\u80a4.she";  // 皮肤.she
  std::ofstream(file) << "x";
  ASSERT_TRUE(Runtime::Default().SetFileAttributeBits(Gbk(file), FileAttributeHidden | FileAttributeSystem));
  const DWORD attributes = GetFileAttributesW(file.c_str());
  EXPECT_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY),
            static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  EXPECT_FALSE(Runtime::Default().SetFileAttributeBits(Gbk(folder_), FileAttributeHidden));
  EXPECT_FALSE(Runtime::Default().SetFileAttributeBits(Gbk(folder_ / "missing"), FileAttributeHidden));
}

TEST_F(ScratchFolder, OutputFileIsEmptiedSizedAndWrittenThroughViews) {
  const fs::path file = folder_ / "pkg.zip";
  std::ofstream(file) << "old contents";
  auto output = Kernel::Default().CreateOutputFile(Gbk(file));
  ASSERT_NE(output, nullptr);
  EXPECT_EQ(fs::file_size(file), 0u);

  constexpr std::int64_t size = 3 * ViewGranularity + 100;
  auto mapping = output->Map(size);
  ASSERT_NE(mapping, nullptr);
  output.reset();  // the mapping does not need the file open
  EXPECT_EQ(fs::file_size(file), static_cast<std::uintmax_t>(size));
  {
    auto view = mapping->MapView(2 * ViewGranularity, ViewGranularity + 100);
    ASSERT_NE(view, nullptr);
    std::memcpy(view->Data() + ViewGranularity + 96, "tail", 4);
  }
  const struct {
    std::int64_t offset;
    std::size_t length;
  } refused[] = {{1, 10}, {ViewGranularity, 0}, {3 * ViewGranularity, 101}, {4 * ViewGranularity, 1}, {-ViewGranularity, 1}};
  for (const auto& r : refused) {
    EXPECT_EQ(mapping->MapView(r.offset, r.length), nullptr) << r.offset << " " << r.length;
  }
  mapping.reset();
  const std::string contents = ReadAll(file);
  ASSERT_EQ(contents.size(), static_cast<std::size_t>(size));
  EXPECT_EQ(contents.substr(contents.size() - 4), "tail");
  EXPECT_EQ(contents.substr(0, 4), std::string(4, '\0'));
}

TEST_F(ScratchFolder, OutputFileRefusesWhatIsNoRegularFile) {
  EXPECT_EQ(Kernel::Default().CreateOutputFile(Gbk(folder_)), nullptr);
  EXPECT_EQ(Kernel::Default().CreateOutputFile(Gbk(folder_ / "none" / "x.bin")), nullptr);
  EXPECT_EQ(Kernel::Default().CreateOutputFile(""), nullptr);
  auto empty = Kernel::Default().CreateOutputFile(Gbk(folder_ / "empty.bin"));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->Map(-1), nullptr);
  auto mapping = empty->Map(0);
  ASSERT_NE(mapping, nullptr);
  EXPECT_EQ(mapping->MapView(0, 1), nullptr);
}

}  // namespace
}  // namespace signmaker::platform
