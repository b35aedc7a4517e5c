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

// The engine's folder is a link that another process switches, as fast as it can, between
// a folder with the program's engine and one with a foreign library of the same name.
// Whenever the bytes compared are the program's, the file loaded is the one compared:
// the foreign library is never loaded, however the switches fall between the comparison
// and the load. The link is switched Linux-side, as Wine keeps its links there.
TEST_F(SkinEngineTest, OnlyTheComparedFileIsLoadedWhileAFolderLinkSwitches) {
  using UnixFileName = char*(__cdecl*)(const wchar_t*);
  const auto unixFileName = reinterpret_cast<UnixFileName>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (unixFileName == nullptr) GTEST_SKIP() << "the link is switched through Wine's own file names";
  fs::create_directories(dir_ / "a");
  fs::create_directories(dir_ / "b");
  WriteBytes(dir_ / "a" / "jedata.dll", SkinEngineBlock());
  fs::copy_file(fs::path(L"" SIGNMAKER_PLANTED_ENGINE), dir_ / "b" / "jedata.dll");
  char* unixDir = unixFileName(dir_.c_str());
  ASSERT_NE(unixDir, nullptr);
  const std::string folder(unixDir);
  ::HeapFree(::GetProcessHeap(), 0, unixDir);
  // The switcher ends once "stop" appears, or after a bounded number of switches should
  // it never come; it holds none of the test's output, takes its link away (which Wine
  // would not remove as a link) and says it ended in "stopped".
  std::wstring command = L"/bin/sh -c \"exec </dev/null >/dev/null 2>&1; cd '" + fs::path(folder).wstring() +
                         L"' || exit; n=0; while [ ! -e stop ] && [ $n -lt 100000 ]; do "
                         L"ln -sfn a cur.new && mv -Tf cur.new cur; ln -sfn b cur.new && mv -Tf cur.new cur; "
                         L"n=$((n+1)); done; rm -f cur cur.new; : > stopped\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION switcher{};
  ASSERT_TRUE(::CreateProcessW(L"Z:\\bin\\sh", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &switcher));
  ::CloseHandle(switcher.hThread);
  ::CloseHandle(switcher.hProcess);
  const platform::Path engine = platform::Join(platform::Path((dir_ / "cur").native()), "jedata.dll");
  int loaded = 0, refused = 0;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const StatusCode code = SkinEngine::Default().Attach(engine, SkinEngineBlock(), SkinFile(), "").Code();
    if (code == StatusCode::Ok) ++loaded;
    if (code == StatusCode::Mismatch) ++refused;
  }
  WriteBytes(dir_ / "stop", std::vector<std::uint8_t>{});
  // Wine gives no handle to wait on for a Linux process; its own mark tells its end.
  for (int wait = 0; wait < 300 && !fs::exists(dir_ / "stopped"); ++wait) ::Sleep(100);
  EXPECT_TRUE(fs::exists(dir_ / "stopped"));
  wchar_t ran[8] = {};
  EXPECT_EQ(::GetEnvironmentVariableW(L"SIGNMAKER_PLANTED_ENGINE_RAN", ran, 8), 0u) << "the foreign library was loaded";
  // Both folders were met: the switches did fall between the attaches.
  EXPECT_GT(loaded, 0);
  EXPECT_GT(refused, 0);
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
