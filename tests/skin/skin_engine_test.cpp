// The carried skin engine, written out and loaded the way the program does it.

#include "platform/paths.h"
#include "platform/skin_engine.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <span>
#include <thread>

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

// The result of an attach, and whether it had to be freed from waiting on a pipe.
struct WatchedAttach {
  StatusCode result = StatusCode::Ok;
  bool waited = false;
};

// Attaches the skin file `skinPath`. Should the attach still run after a wait far longer
// than any reading takes, a watcher opens `skinPath` for writing and closes it again, so
// that a reader blocked on a pipe there goes on (finding it empty) and the test fails
// instead of hanging.
WatchedAttach AttachWatched(const platform::Path& library, const platform::Path& skinFile,
                            const fs::path& skinPath) {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  std::atomic<bool> waited = false;
  std::thread watcher([&] {
    std::unique_lock lock(mutex);
    if (finished.wait_for(lock, std::chrono::seconds(20), [&] { return done; })) return;
    while (!done) {
      lock.unlock();
      const int writer = ::open(skinPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer >= 0) {
        waited = true;
        ::close(writer);
      }
      lock.lock();
      finished.wait_for(lock, std::chrono::milliseconds(50), [&] { return done; });
    }
  });
  WatchedAttach attach;
  attach.result = SkinEngine::Default().Attach(library, SkinEngineBlock(), skinFile, "").Code();
  {
    std::lock_guard lock(mutex);
    done = true;
  }
  finished.notify_one();
  watcher.join();
  attach.waited = waited;
  return attach;
}

class SkinEngineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "skin_engine_test";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr) new QApplication(argc, argv);  // lives for the run
  }

  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           (std::string("skin_engine_test_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    WriteBytes(dir_ / "jedata.dll", SkinEngineBlock());
    WriteBytes(dir_ / u8"皮肤.she", SkinFileBlock());
    qApp->setStyleSheet(QString());
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Paths as the program forms them: the folder joined with the GBK names.
  platform::Path Folder() const { return platform::Path(dir_.native()); }
  platform::Path Library() const { return platform::Join(Folder(), "jedata.dll"); }
  platform::Path SkinFile() const { return platform::Join(Folder(), "皮肤.she"); }
  StatusCode AttachCode(const platform::Path& skinFile, const Text& password = "") const {
    return SkinEngine::Default().Attach(Library(), SkinEngineBlock(), skinFile, password).Code();
  }
  StatusCode AttachCode() const { return AttachCode(SkinFile()); }

  fs::path dir_;
};

TEST_F(SkinEngineTest, PlantedOrMissingLibraryIsNeverLoaded) {
  std::vector<std::uint8_t> longer(SkinEngineBlock().begin(), SkinEngineBlock().end());
  longer.push_back(0);
  std::vector<std::uint8_t> changed(SkinEngineBlock().begin(), SkinEngineBlock().end());
  changed[changed.size() / 2] ^= 0x01;
  std::vector<std::uint8_t> shorter(SkinEngineBlock().begin(), SkinEngineBlock().end() - 1);

  for (const auto* planted : {&longer, &changed, &shorter}) {
    WriteBytes(dir_ / "jedata.dll", *planted);
    EXPECT_EQ(AttachCode(), StatusCode::Mismatch);
  }
  fs::remove(dir_ / "jedata.dll");
  EXPECT_EQ(AttachCode(), StatusCode::SystemError);
  fs::create_directory(dir_ / "jedata.dll");
  EXPECT_EQ(AttachCode(), StatusCode::NotRegularFile);
  EXPECT_TRUE(qApp->styleSheet().isEmpty());
}

TEST_F(SkinEngineTest, RefusesBadSkinFilesAndPasswordsWithoutChangingTheLook) {
  std::vector<std::uint8_t> damaged(SkinFileBlock().begin(), SkinFileBlock().end());
  damaged.back() ^= 0x20;
  WriteBytes(dir_ / "damaged.she", damaged);
  WriteBytes(dir_ / "empty.she", {});

  const struct {
    platform::Path skinFile;
    Text password;
  } cases[] = {
      {platform::Join(Folder(), "damaged.she"), ""},
      {platform::Join(Folder(), "empty.she"), ""},
      {platform::Join(Folder(), "missing.she"), ""},
      {Folder(), ""},
      {SkinFile(), "secret"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AttachCode(c.skinFile, c.password), StatusCode::InvalidArgument)
        << c.skinFile.ToGbk() << " / " << c.password;
  }
  EXPECT_TRUE(qApp->styleSheet().isEmpty());
}

TEST_F(SkinEngineTest, TakesTheSkinOnlyFromARegularFileAndNeverWaitsOnAPipe) {
  const fs::path skinPath = dir_ / u8"皮肤.she";
  const fs::path elsewhere = dir_ / "elsewhere";
  const struct {
    const char* name;
    void (*plant)(const fs::path& skinPath, const fs::path& elsewhere);
    bool applied;
  } cases[] = {
      {"pipe", [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, false},
      {"link to a pipe",
       [](const fs::path& at, const fs::path& target) {
         ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
         fs::create_symlink(target, at);
       },
       false},
      {"folder", [](const fs::path& at, const fs::path&) { fs::create_directory(at); }, false},
      {"link to a device", [](const fs::path& at, const fs::path&) { fs::create_symlink("/dev/zero", at); }, false},
      // A link is followed: what counts is that the file it names is a regular one.
      {"link to the skin file",
       [](const fs::path& at, const fs::path& target) {
         WriteBytes(target, SkinFileBlock());
         fs::create_symlink(target, at);
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(skinPath);
    fs::remove(elsewhere);
    qApp->setStyleSheet(QString());
    c.plant(skinPath, elsewhere);
    const WatchedAttach attach = AttachWatched(Library(), SkinFile(), skinPath);
    EXPECT_FALSE(attach.waited) << "the attach waited on a pipe";
    EXPECT_EQ(attach.result, c.applied ? StatusCode::Ok : StatusCode::InvalidArgument);
    EXPECT_EQ(qApp->styleSheet().isEmpty(), !c.applied);
  }
}

// Whatever letters the current directory's name holds, the engine is loaded from it and
// reads its skin file there (when GBK cannot write the path, through the descriptor's
// own path).
TEST_F(SkinEngineTest, AppliesTheSkinFromAFolderOfAnyName) {
  for (const std::u8string& name : testing::FolderNames()) {
    SCOPED_TRACE(reinterpret_cast<const char*>(name.c_str()));
    const fs::path folder = testing::FolderPath(dir_, name);
    ASSERT_TRUE(fs::create_directory(folder));
    WriteBytes(folder / "jedata.dll", SkinEngineBlock());
    WriteBytes(folder / u8"皮肤.she", SkinFileBlock());
    qApp->setStyleSheet(QString());
    const platform::Path where(folder.native());
    EXPECT_EQ(SkinEngine::Default()
                  .Attach(platform::Join(where, "jedata.dll"), SkinEngineBlock(), platform::Join(where, "皮肤.she"), "")
                  .Code(),
              StatusCode::Ok);
    EXPECT_TRUE(qApp->styleSheet().contains("QPushButton"));
  }
}

TEST_F(SkinEngineTest, AppliesTheCarriedSkinFromAChineseFileName) {
  ASSERT_EQ(AttachCode(), StatusCode::Ok);
  EXPECT_TRUE(qApp->styleSheet().contains("QPushButton"));
  EXPECT_EQ(QApplication::palette().color(QPalette::Active, QPalette::Window), QColor(0x20, 0x22, 0x25));
  EXPECT_EQ(QApplication::font().pixelSize(), 13);
}

}  // namespace
}  // namespace signmaker
