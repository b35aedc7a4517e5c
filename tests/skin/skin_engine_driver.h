#pragma once
// What the skin engines' contract tests need beyond the loader: a window of the controls
// whose look the skin sets, made with the engine's own window toolkit, and eyes on it. One
// driver per engine (qt_engine_driver.cpp, win32_engine_driver.cpp). Every operation runs
// on the window thread, the thread the engine is attached on.
//
// The fixture writes the carried engine and skin file into a folder of the case's own,
// under the names the program gives them, and attaches them the way the program does.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/skin_engine.h"
#include "resources/skin_blocks.h"

namespace signmaker::skin_test {

// The controls of the sample window: the window itself, a push button, an edit box with a
// sunken border, a tab control and the header of a report list.
enum class Control { Window, Button, EditBox, Tabs, ListHeader };

struct Pixel {
  std::uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const Pixel&) const = default;
};

// What a control shows: its pixels, row by row.
struct Snapshot {
  int width = 0, height = 0;
  std::vector<Pixel> pixels;

  bool operator==(const Snapshot&) const = default;
  // The share of the pixels, 0 to 1, that satisfy `test`.
  double Share(const std::function<bool(const Pixel&)>& test) const {
    if (pixels.empty()) return 0;
    std::size_t count = 0;
    for (const Pixel& pixel : pixels) count += test(pixel) ? 1 : 0;
    return static_cast<double>(count) / static_cast<double>(pixels.size());
  }
};

// A top-level window of the sample's controls, shown and painted; closed when dropped.
class SampleWindow {
 public:
  virtual ~SampleWindow() = default;
};

class EngineDriver {
 public:
  virtual ~EngineDriver() = default;

  // Gives the thread back the toolkit's plain look where the toolkit can (the application's
  // style sheet, palette and font on Qt). A Windows skin stays with the thread that took
  // it; there each case runs in a process of its own.
  virtual void PlainLook() = 0;
  virtual std::unique_ptr<SampleWindow> OpenSampleWindow() = 0;
  // What `control` shows now, painted afresh.
  virtual Snapshot Shoot(SampleWindow& window, Control control) = 0;
};

// The engine under test.
EngineDriver& Driver();

inline void WriteBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class SkinEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           (std::string("skin_engine_test_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    WriteBytes(dir_ / "jedata.dll", SkinEngineBlock());
    WriteBytes(dir_ / u8"皮肤.she", SkinFileBlock());
    Driver().PlainLook();
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // Paths as the program forms them: the folder joined with the GBK names.
  platform::Path Folder() const { return platform::Path(dir_.native()); }
  platform::Path Library() const { return platform::Join(Folder(), "jedata.dll"); }
  platform::Path SkinFile() const { return platform::Join(Folder(), "皮肤.she"); }
  platform::StatusCode AttachCode(const platform::Path& skinFile, const Text& password = "") const {
    return platform::SkinEngine::Default().Attach(Library(), SkinEngineBlock(), skinFile, password).Code();
  }
  platform::StatusCode AttachCode() const { return AttachCode(SkinFile()); }

  std::filesystem::path dir_;
};

}  // namespace signmaker::skin_test
