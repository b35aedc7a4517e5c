// The carried skin engine, written out and loaded the way the program does it on
// Windows.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <vector>

#include "platform/paths.h"
#include "platform/skin_engine.h"
#include "resources/skin_blocks.h"
#include "tests/support/folder_names.h"

namespace signmaker {
namespace {

namespace fs = std::filesystem;
using platform::SkinEngine;
using platform::StatusCode;

void WriteBytes(const fs::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class SkinEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           (std::string("skin_engine_test_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    WriteBytes(dir_ / "jedata.dll", SkinEngineBlock());
    WriteBytes(dir_ / u8"皮肤.she", SkinFileBlock());
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // Paths as the program forms them: the folder joined with the GBK names.
  platform::Path Folder() const { return platform::Path(dir_.native()); }
  platform::Path Library() const { return platform::Join(Folder(), "jedata.dll"); }
  platform::Path SkinFile() const { return platform::Join(Folder(), "皮肤.she"); }
  StatusCode AttachCode() const { return SkinEngine::Default().Attach(Library(), SkinEngineBlock(), SkinFile(), "").Code(); }

  fs::path dir_;
};

TEST_F(SkinEngineTest, TheCarriedEngineTakesTheCarriedSkin) {
  EXPECT_EQ(AttachCode(), StatusCode::Ok);
  // A skin file it refuses is no skin.
  WriteBytes(dir_ / u8"皮肤.she", std::vector<std::uint8_t>{'n', 'o'});
  EXPECT_EQ(AttachCode(), StatusCode::InvalidArgument);
}

// Whatever letters the current directory's name holds, the engine is loaded from it and
// reads its skin file there (when GBK cannot write the path, through its short name).
TEST_F(SkinEngineTest, AppliesTheSkinFromAFolderOfAnyName) {
  for (const std::u8string& name : testing::FolderNames()) {
    SCOPED_TRACE(reinterpret_cast<const char*>(name.c_str()));
    const fs::path folder = testing::FolderPath(dir_, name);
    ASSERT_TRUE(fs::create_directory(folder));
    WriteBytes(folder / "jedata.dll", SkinEngineBlock());
    WriteBytes(folder / u8"皮肤.she", SkinFileBlock());
    const platform::Path where(folder.native());
    const platform::Status attached = SkinEngine::Default().Attach(platform::Join(where, "jedata.dll"), SkinEngineBlock(),
                                                                   platform::Join(where, "皮肤.she"), "");
    EXPECT_TRUE(attached.IsOk()) << attached.Reason();
  }
}

TEST_F(SkinEngineTest, OnlyTheVeryBytesOfTheEngineAreLoaded) {
  std::vector<std::uint8_t> longer(SkinEngineBlock().begin(), SkinEngineBlock().end());
  longer.push_back(0);
  std::vector<std::uint8_t> changed(SkinEngineBlock().begin(), SkinEngineBlock().end());
  changed[changed.size() / 2] ^= 0x01;
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } cases[] = {{"longer", longer}, {"changed", changed}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(dir_ / "jedata.dll", c.bytes);
    EXPECT_EQ(AttachCode(), StatusCode::Mismatch);
  }
  fs::remove(dir_ / "jedata.dll");
  EXPECT_EQ(AttachCode(), StatusCode::SystemError);
  // A folder of that name is no library, and is refused at once.
  fs::create_directories(dir_ / "jedata.dll");
  EXPECT_EQ(AttachCode(), StatusCode::NotRegularFile);
}

TEST_F(SkinEngineTest, AFileOpenForWritingIsNotLoaded) {
  // A writer could change the bytes between the comparison and the load.
  const std::wstring path = (dir_ / "jedata.dll").wstring();
  HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(AttachCode(), StatusCode::SystemError);
  CloseHandle(writer);
}

}  // namespace
}  // namespace signmaker
