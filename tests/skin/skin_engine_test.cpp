// The skin engines' contract, the same for each engine: the carried engine and skin file,
// written out and attached the way the program does it, give a window's controls the
// program's look, and whatever is refused leaves the look as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <vector>

#include "tests/skin/skin_engine_driver.h"
#include "tests/support/folder_names.h"
#include "tests/support/status_printer.h"

namespace signmaker::skin_test {
namespace {

namespace fs = std::filesystem;
using platform::StatusCode;

constexpr Pixel SkinWindow{0x20, 0x22, 0x25};
constexpr Pixel SkinBase{0x18, 0x19, 0x1c};

// The skin's amber (its buttons, the current tab's mark, the line under list headers),
// in any of its shades; neither toolkit's plain look has it.
bool IsAmber(const Pixel& pixel) {
  return pixel.red >= 0xa0 && pixel.red >= pixel.green + 0x30 && pixel.green >= pixel.blue + 0x20;
}

constexpr Control AllControls[] = {Control::Window, Control::Button, Control::EditBox, Control::Tabs,
                                   Control::ListHeader};

const char* NameOf(Control control) {
  switch (control) {
    case Control::Window: return "window";
    case Control::Button: return "button";
    case Control::EditBox: return "edit box";
    case Control::Tabs: return "tabs";
    case Control::ListHeader: return "list header";
  }
  return "?";
}

// What the controls show, one snapshot each.
std::vector<Snapshot> LookOf(SampleWindow& window) {
  std::vector<Snapshot> look;
  for (const Control control : AllControls) look.push_back(Driver().Shoot(window, control));
  return look;
}

void ExpectTheProgramsLook(SampleWindow& window) {
  const struct {
    Control control;
    bool (*seen)(const Pixel&);
    double share;  // of the control's pixels, at least
  } cases[] = {
      {Control::Window, [](const Pixel& p) { return p == SkinWindow; }, 0.5},
      {Control::Button, IsAmber, 0.3},
      {Control::EditBox, [](const Pixel& p) { return p == SkinBase; }, 0.5},
      {Control::Tabs, IsAmber, 0.001},
      {Control::ListHeader, IsAmber, 0.02},
  };
  for (const auto& c : cases) {
    const Snapshot shot = Driver().Shoot(window, c.control);
    ASSERT_GT(shot.width * shot.height, 0) << NameOf(c.control);
    EXPECT_GE(shot.Share(c.seen), c.share) << NameOf(c.control) << " has not the skin's look";
  }
}

void ExpectSameLook(const std::vector<Snapshot>& before, const std::vector<Snapshot>& after) {
  ASSERT_EQ(before.size(), after.size());
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(before[i] == after[i]) << NameOf(AllControls[i]);
}

TEST_F(SkinEngineTest, GivesTheControlsOfEveryWindowTheProgramsLook) {
  const auto before = Driver().OpenSampleWindow();
  // The skin file under its Chinese name, as the program writes it.
  ASSERT_EQ(AttachCode(), StatusCode::Ok);
  {
    SCOPED_TRACE("a window open before the attach");
    ExpectTheProgramsLook(*before);
  }
  const auto later = Driver().OpenSampleWindow();
  SCOPED_TRACE("a window opened after the attach");
  ExpectTheProgramsLook(*later);
}

TEST_F(SkinEngineTest, PlantedOrMissingLibraryIsNeverLoaded) {
  const auto window = Driver().OpenSampleWindow();
  const std::vector<Snapshot> plain = LookOf(*window);
  std::vector<std::uint8_t> longer(SkinEngineBlock().begin(), SkinEngineBlock().end());
  longer.push_back(0);
  std::vector<std::uint8_t> changed(SkinEngineBlock().begin(), SkinEngineBlock().end());
  changed[changed.size() / 2] ^= 0x01;
  std::vector<std::uint8_t> shorter(SkinEngineBlock().begin(), SkinEngineBlock().end() - 1);
  const struct {
    const char* name;
    const std::vector<std::uint8_t>& bytes;
  } planted[] = {{"longer", longer}, {"changed", changed}, {"shorter", shorter}};
  for (const auto& c : planted) {
    SCOPED_TRACE(c.name);
    WriteBytes(dir_ / "jedata.dll", c.bytes);
    EXPECT_EQ(AttachCode(), StatusCode::Mismatch);
  }
  fs::remove(dir_ / "jedata.dll");
  EXPECT_EQ(AttachCode(), StatusCode::SystemError);
  // A folder of that name is no library, and is refused at once.
  fs::create_directory(dir_ / "jedata.dll");
  EXPECT_EQ(AttachCode(), StatusCode::NotRegularFile);
  ExpectSameLook(plain, LookOf(*window));
}

TEST_F(SkinEngineTest, RefusesBadSkinFilesAndPasswordsWithoutChangingTheLook) {
  const auto window = Driver().OpenSampleWindow();
  const std::vector<Snapshot> plain = LookOf(*window);
  std::vector<std::uint8_t> damaged(SkinFileBlock().begin(), SkinFileBlock().end());
  damaged.back() ^= 0x20;
  WriteBytes(dir_ / "damaged.she", damaged);
  WriteBytes(dir_ / "empty.she", {});
  WriteBytes(dir_ / "short.she", std::vector<std::uint8_t>{'n', 'o'});

  const struct {
    platform::Path skinFile;
    Text password;
  } cases[] = {
      {platform::Join(Folder(), "damaged.she"), ""},
      {platform::Join(Folder(), "empty.she"), ""},
      {platform::Join(Folder(), "short.she"), ""},
      {platform::Join(Folder(), "missing.she"), ""},
      {Folder(), ""},
      {SkinFile(), "secret"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AttachCode(c.skinFile, c.password), StatusCode::InvalidArgument)
        << c.skinFile.ToGbk() << " / " << c.password;
  }
  ExpectSameLook(plain, LookOf(*window));
}

// A second attach keeps the look that the first gave the windows opened after it (as the
// program opens its windows after the skin); a refused one after it takes nothing away.
TEST_F(SkinEngineTest, AttachingAgainKeepsTheLook) {
  ASSERT_EQ(AttachCode(), StatusCode::Ok);
  const auto window = Driver().OpenSampleWindow();
  const std::vector<Snapshot> skinned = LookOf(*window);
  EXPECT_EQ(AttachCode(), StatusCode::Ok);
  ExpectSameLook(skinned, LookOf(*window));
  EXPECT_EQ(AttachCode(SkinFile(), "secret"), StatusCode::InvalidArgument);
  ExpectSameLook(skinned, LookOf(*window));
  ExpectTheProgramsLook(*window);
}

// Whatever letters the current directory's name holds, the engine is loaded from it and
// reads its skin file there (when GBK cannot write the path, through another form of it
// that leads to the same file).
TEST_F(SkinEngineTest, AppliesTheSkinFromAFolderOfAnyName) {
  const auto window = Driver().OpenSampleWindow();
  for (const std::u8string& name : testing::FolderNames()) {
    SCOPED_TRACE(reinterpret_cast<const char*>(name.c_str()));
    const fs::path folder = testing::FolderPath(dir_, name);
    ASSERT_TRUE(fs::create_directory(folder));
    WriteBytes(folder / "jedata.dll", SkinEngineBlock());
    WriteBytes(folder / u8"皮肤.she", SkinFileBlock());
    Driver().PlainLook();
    const platform::Path where(folder.native());
    const platform::Status attached = platform::SkinEngine::Default().Attach(
        platform::Join(where, "jedata.dll"), SkinEngineBlock(), platform::Join(where, "皮肤.she"), "");
    ASSERT_TRUE(attached.IsOk()) << attached.Reason();
    ExpectTheProgramsLook(*window);
  }
}

}  // namespace
}  // namespace signmaker::skin_test
