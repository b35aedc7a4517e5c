// The skin engines' contract driven on Qt: a sample window of the Qt widgets that the
// engine styles, on Qt's offscreen platform, and what it shows grabbed from the widgets;
// and the cases only the Qt engine has.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTreeWidget>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/paths.h"
#include "platform/skin_engine.h"
#include "resources/skin_blocks.h"
#include "tests/skin/skin_engine_driver.h"
#include "tests/support/status_printer.h"

namespace signmaker::skin_test {
namespace {

namespace fs = std::filesystem;
using platform::SkinEngine;
using platform::StatusCode;

class QtSample final : public SampleWindow {
 public:
  QtSample() {
    window_.setWindowTitle(QStringLiteral("样例"));
    window_.setFixedSize(400, 300);
    button_->setGeometry(10, 10, 100, 30);
    edit_->setGeometry(10, 50, 150, 24);
    tabs_->setGeometry(10, 90, 180, 80);
    tabs_->addTab(new QWidget, QStringLiteral("页一"));
    tabs_->addTab(new QWidget, QStringLiteral("页二"));
    list_->setGeometry(200, 10, 190, 100);
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels({QStringLiteral("标题"), QStringLiteral("二")});
    window_.show();
    QApplication::processEvents();
  }

  QWidget* Widget(Control control) {
    switch (control) {
      case Control::Window: return &window_;
      case Control::Button: return button_;
      case Control::EditBox: return edit_;
      case Control::Tabs: return tabs_;
      case Control::ListHeader: return list_->header();
    }
    return nullptr;
  }

 private:
  QWidget window_;
  QPushButton* button_ = new QPushButton(QStringLiteral("制作"), &window_);
  QLineEdit* edit_ = new QLineEdit(&window_);
  QTabWidget* tabs_ = new QTabWidget(&window_);
  QTreeWidget* list_ = new QTreeWidget(&window_);
};

class QtDriver final : public EngineDriver {
 public:
  QtDriver() {
    static int argc = 1;
    static char name[] = "skin_test";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr) new QApplication(argc, argv);  // lives for the run
    plainStyle_ = QApplication::style()->name();
    plainPalette_ = QApplication::palette();
    plainFont_ = QApplication::font();
  }

  void PlainLook() override {
    qApp->setStyleSheet(QString());
    QApplication::setStyle(QStyleFactory::create(plainStyle_));
    QApplication::setPalette(plainPalette_);
    QApplication::setFont(plainFont_);
  }

  std::unique_ptr<SampleWindow> OpenSampleWindow() override { return std::make_unique<QtSample>(); }

  Snapshot Shoot(SampleWindow& sample, Control control) override {
    QApplication::processEvents();
    const QImage image =
        dynamic_cast<QtSample&>(sample).Widget(control)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    Snapshot shot{image.width(), image.height(), {}};
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QRgb pixel = image.pixel(x, y);
        shot.pixels.push_back(Pixel{static_cast<std::uint8_t>(qRed(pixel)), static_cast<std::uint8_t>(qGreen(pixel)),
                                    static_cast<std::uint8_t>(qBlue(pixel))});
      }
    }
    return shot;
  }

 private:
  QString plainStyle_;
  QPalette plainPalette_;
  QFont plainFont_;
};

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
    Driver().PlainLook();
    c.plant(skinPath, elsewhere);
    const WatchedAttach attach = AttachWatched(Library(), SkinFile(), skinPath);
    EXPECT_FALSE(attach.waited) << "the attach waited on a pipe";
    EXPECT_EQ(attach.result, c.applied ? StatusCode::Ok : StatusCode::InvalidArgument);
    EXPECT_EQ(qApp->styleSheet().isEmpty(), !c.applied);
  }
}

// The skin sets the application's style sheet, palette and default font.
TEST_F(SkinEngineTest, TheCarriedSkinSetsTheStyleSheetPaletteAndFont) {
  ASSERT_EQ(AttachCode(), StatusCode::Ok);
  EXPECT_TRUE(qApp->styleSheet().contains("QPushButton"));
  EXPECT_EQ(QApplication::palette().color(QPalette::Active, QPalette::Window), QColor(0x20, 0x22, 0x25));
  EXPECT_EQ(QApplication::font().pixelSize(), 13);
}

}  // namespace

EngineDriver& Driver() {
  static QtDriver driver;
  return driver;
}

}  // namespace signmaker::skin_test
