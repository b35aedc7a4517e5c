// The update window on the offscreen platform, with the downloader replaced by a recorder
// and progress reported from threads of the test's own, as downloads do.

#include "update/update_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QWidget>
#include <functional>
#include <thread>
#include <vector>

#include "resources/update_window_def.h"
#include "tests/support/fake_runtime.h"
#include "tests/support/forwarding_services.h"
#include "tests/support/recording_downloader.h"
#include "update/update_texts.h"

namespace signmaker {
namespace {

namespace names = UpdateWindowControls;
namespace columns = UpdateListColumns;

// The package's file name: the last segment of its URL, chosen at build time.
const Text PackageName = LastUrlSegment(PackageUrl);

// The real toolkit, except that opening a URL and message boxes are only recorded.
class UrlRecordingToolkit : public fakes::ForwardingToolkit {
 public:
  std::vector<Text> openedUrls;
  std::vector<Text> messages;  // "CAPTION TEXT"
  void OpenUrl(const Text& url) override { openedUrls.push_back(url); }
  void ShowMessageBox(const Text& text, const Text& caption) override { messages.push_back(caption + " " + text); }
};

QString Utf8(const char8_t* text) { return QString::fromUtf8(reinterpret_cast<const char*>(text)); }

class UpdateWindowTest : public testing::Test {
 protected:
  void SetUp() override { platform::WindowToolkit::Default(); }

  // Runs `steps` one after the other on the window thread while the window is open,
  // then closes it. Each step is queued behind whatever the step before it queued, so a
  // step sees the reports that the steps before it caused.
  void WhileOpen(std::vector<std::function<void()>> steps) {
    std::size_t next = 0;
    std::function<void()> step = [&] {
      if (next < steps.size()) {
        steps[next++]();
        toolkit.PostToWindowThread(step);
      } else {
        window.Window().Close();
      }
    };
    toolkit.PostToWindowThread(step);
    window.RunModal();
  }

  // Delivers reports the way a download does: on a thread of its own, in order.
  void Report(std::size_t start, std::vector<std::array<std::int32_t, 4>> reports) {
    std::thread reporter([&] {
      for (const auto& r : reports) downloader.starts.at(start).callback(r[0], r[1], r[2], r[3]);
    });
    reporter.join();
  }

  std::vector<Text> Row(int row) {
    std::vector<Text> cells;
    for (int column = 0; column < 6; ++column) cells.push_back(window.Window().Cell(names::List, row, column));
    return cells;
  }

  void Click(const char8_t* button) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* found = top->findChild<QAbstractButton*>(Utf8(button))) return found->click();
    }
    ADD_FAILURE() << "no button";
  }

  UrlRecordingToolkit toolkit;
  fakes::FakeRuntime runtime;
  fakes::RecordingDownloader downloader;
  UpdateCounters counters;
  UpdateWindow window{toolkit, runtime, downloader, counters};
};

TEST_F(UpdateWindowTest, StartsThePackageDownloadToTheDesktopWhenCreated) {
  runtime.desktopFolder = "/home/李/桌面/";
  WhileOpen({[&] {
    ASSERT_EQ(downloader.starts.size(), 1u);
    EXPECT_EQ(downloader.starts[0].url, PackageUrl);
    EXPECT_EQ(downloader.starts[0].targetPath, "/home/李/桌面/" + PackageName);
    EXPECT_EQ(downloader.starts[0].threadCount, 10);
    EXPECT_EQ(downloader.starts[0].flag, 1);
    EXPECT_EQ(window.Window().RowCount(names::List), 1);
    EXPECT_EQ(Row(0), (std::vector<Text>{"1", PackageName, "", "", "", ""}));
  }});
  EXPECT_EQ(counters.downloadCount, 1);
}

TEST_F(UpdateWindowTest, ReportsFillTheRowOfTheirOwnTaskOnly) {
  WhileOpen({
      [&] { Report(0, {{1, EventProgress, 5000000, 1048576}, {1, EventProgress, 5000000, 2500000}}); },
      [&] {
        EXPECT_EQ(Row(0), (std::vector<Text>{"1", PackageName, "2.4 MB", "4.8 MB", "50%", "升级中"}));
        EXPECT_EQ(counters.shownRow, 0);
        Report(0, {{4, EventProgress, 5000000, 5000000}, {0, EventProgress, 1, 1}});
      },
      [&] {
        EXPECT_EQ(Row(0)[4], "50%");
        EXPECT_EQ(counters.shownRow, 0);
        // Two downloads reporting at the same time, each into its own row.
        window.Window().AppendRow(names::List);
        std::thread first([&] {
          for (int done = 1; done <= 200; ++done) downloader.starts[0].callback(1, EventProgress, 200, done);
        });
        std::thread second([&] {
          for (int done = 1; done <= 100; ++done) downloader.starts[0].callback(2, EventProgress, 400, done);
        });
        first.join();
        second.join();
      },
      [&] {
        EXPECT_EQ(Row(0), (std::vector<Text>{"1", PackageName, "200 Byte", "200 Byte", "100%", "升级中"}));
        EXPECT_EQ(Row(1), (std::vector<Text>{"", "", "100 Byte", "400 Byte", "25%", "升级中"}));
      },
  });
}

TEST_F(UpdateWindowTest, CompletionMarksTheShownRowOnceItReadsHundredPercent) {
  WhileOpen({
      [&] { Report(0, {{1, EventProgress, 5000000, 4999999}}); },
      [&] {
        window.CheckCompletion();
        EXPECT_EQ(Row(0)[4], "99%");
        EXPECT_EQ(Row(0)[5], "升级中");
        // Every byte has come, but the package has its name only once the download
        // has finished.
        Report(0, {{1, EventProgress, 5000000, 5000000}});
      },
      [&] {
        window.CheckCompletion();
        EXPECT_EQ(Row(0)[4], "100%");
        EXPECT_EQ(Row(0)[5], "升级中");
        Report(0, {{1, EventFinished, 5000000, 5000000}});
      },
      [&] {
        window.CheckCompletion();
        EXPECT_EQ(Row(0)[4], "100%");
        EXPECT_EQ(Row(0)[5], "更新完毕");
        // Any later report writes its state again.
        Report(0, {{1, EventProgress, 5000000, 100}});
      },
      [&] { EXPECT_EQ(Row(0)[5], "升级中"); },
  });
}

// A failure shows in the state column, the sizes reached before it stay, and it is never
// taken for a completion, even when every byte had come. The user is told why.
TEST_F(UpdateWindowTest, AFailedDownloadSaysSoAndWhyAndKeepsItsSizes) {
  downloader.failures[1] = platform::Status::TimedOut("stalled below 1024 bytes/s");
  WhileOpen({
      [&] { Report(0, {{1, EventProgress, 5000000, 5000000}, {1, EventFailed, 0, 0}}); },
      [&] {
        window.CheckCompletion();
        EXPECT_EQ(Row(0), (std::vector<Text>{"1", PackageName, "4.8 MB", "4.8 MB", "100%", "更新失败"}));
        EXPECT_EQ(toolkit.messages,
                  std::vector<Text>{"信息： " + UpdateFailureText(downloader.failures[1], PackageUrl)});
      },
  });
}

// A start that fails (-1 or 0) marks its row, and once the window shows, the user is
// told why: the window's own start (task 1), then a start of the button (task 2).
TEST_F(UpdateWindowTest, AStartThatFailsSaysSoAndWhy) {
  downloader.result = -1;
  downloader.failures[1] = platform::Status::CannotConnect("connection refused");
  downloader.failures[2] = platform::Status::BadReply("the server gives no length");
  WhileOpen({
      [] {},  // queued before the window was created, so before what its start queued
      [&] {
        EXPECT_EQ(Row(0)[5], "更新失败");
        EXPECT_EQ(toolkit.messages,
                  std::vector<Text>{"信息： " + UpdateFailureText(downloader.failures[1], PackageUrl)});
        downloader.result = 0;
        Click(u8"按钮1");
        EXPECT_EQ(window.Window().RowCount(names::List), 1);
        EXPECT_EQ(Row(0)[5], "更新失败");
      },
      [&] {
        ASSERT_EQ(toolkit.messages.size(), 2u);
        EXPECT_EQ(toolkit.messages.back(), "信息： " + UpdateFailureText(downloader.failures[2], PackageUrl));
      },
  });
}

TEST_F(UpdateWindowTest, ASecondStartClearsTheListAndItsReportsHaveNoRow) {
  WhileOpen({
      [&] { Report(0, {{1, EventProgress, 100, 100}}); },
      [&] { Click(u8"按钮1"); },
      [&] {
        ASSERT_EQ(downloader.starts.size(), 2u);
        EXPECT_EQ(window.Window().RowCount(names::List), 1);
        EXPECT_EQ(Row(0), (std::vector<Text>{"2", PackageName, "", "", "", ""}));
        Report(1, {{2, EventFinished, 100, 100}});
      },
      [&] {
        EXPECT_EQ(window.Window().RowCount(names::List), 1);
        EXPECT_EQ(Row(0), (std::vector<Text>{"2", PackageName, "", "", "", ""}));
        EXPECT_EQ(counters.shownRow, 1);
        window.CheckCompletion();
        EXPECT_EQ(Row(0)[5], "");
      },
  });
  EXPECT_EQ(counters.downloadCount, 2);
}

TEST_F(UpdateWindowTest, AnEmptyUrlStartsNothing) {
  WhileOpen({[&] {
    window.Window().SetText(names::Url, "");
    Click(u8"按钮1");
    EXPECT_EQ(window.Window().RowCount(names::List), 0);
    EXPECT_EQ(downloader.starts.size(), 1u);
  }});
  EXPECT_EQ(counters.downloadCount, 1);
}

TEST_F(UpdateWindowTest, ButtonsDriveAllDownloadsAndOpenThePackagePage) {
  WhileOpen({[&] {
    Click(u8"按钮3");
    Click(u8"按钮4");
    Click(u8"按钮2");
    Click(u8"按钮5");
  }});
  EXPECT_EQ(downloader.operations, (std::vector<std::string>{"PauseAll", "ResumeAll", "StopAll"}));
  EXPECT_EQ(toolkit.openedUrls, (std::vector<Text>{Text(PackageUrl)}));
}

TEST_F(UpdateWindowTest, ReportsAfterTheWindowClosedTouchNothing) {
  WhileOpen({});
  Report(0, {{1, EventProgress, 100, 50}});
  QCoreApplication::processEvents();
  EXPECT_EQ(Row(0)[4], "");

  // A window gone altogether while its download goes on reporting.
  auto gone = std::make_unique<UpdateWindow>(toolkit, runtime, downloader, counters);
  toolkit.PostToWindowThread([&] { gone->Window().Close(); });
  gone->RunModal();
  const ProgressCallback orphan = downloader.starts.back().callback;
  gone.reset();
  std::thread([&] { orphan(2, EventProgress, 100, 60); }).join();
  QCoreApplication::processEvents();
  EXPECT_EQ(counters.shownRow, 0);
}

}  // namespace
}  // namespace signmaker
