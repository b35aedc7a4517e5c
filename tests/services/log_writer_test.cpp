#include "services/log_writer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "tests/support/temp_folder.h"

namespace signmaker::services {
namespace {

using namespace std::chrono_literals;

// Writes `lines` on a thread of their own and tells whether that ended in time: a
// writer that blocks fails the test instead of hanging it.
bool WritesWithoutWaiting(LogWriter& log, const std::vector<std::string>& lines) {
  auto writing = std::async(std::launch::async, [&] {
    for (const std::string& line : lines) log.Write(line);
  });
  return writing.wait_for(10s) == std::future_status::ready;
}

// A disk that fills up, made with the process's file size limit (writes past it fail
// as on a full disk), and that has room again once the limit is lifted.
class FullDisk {
 public:
  explicit FullDisk(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &before_);
    oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = before_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FullDisk() { MakeRoom(); }
  void MakeRoom() {
    ::setrlimit(RLIMIT_FSIZE, &before_);
    ::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit before_{};
  sighandler_t oldHandler_ = SIG_DFL;
};

TEST(LogWriterTest, AFullDiskLosesLinesCountedAndTheNextLineStartsALineOfItsOwn) {
  testing::TempFolder folder;
  const auto path = folder.Path() / "log";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  LogWriter log(fd);
  {
    FullDisk disk(30);
    // 12 bytes each with the line break: two fit, the third is cut, the rest are lost.
    EXPECT_TRUE(WritesWithoutWaiting(log, {"line one ..", "line two ..", "line three.", "line four..", "line five.."}));
    EXPECT_EQ(log.Lost(), 3u);
    disk.MakeRoom();
  }
  log.Write("line six ..");
  ::close(fd);
  EXPECT_EQ(testing::ReadAll(path),
            "line one ..\nline two ..\nline t\n"
            "signmaker-services: 3 log lines lost\n"
            "line six ..\n");
}

TEST(LogWriterTest, AReaderThatWentAwayOrReadsNothingNeitherEndsNorHoldsTheWriter) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  // A reader that takes nothing: the pipe fills up, and lines are dropped rather than
  // waited for.
  LogWriter stuck(ends[1]);
  EXPECT_TRUE(WritesWithoutWaiting(stuck, std::vector<std::string>(2000, std::string(200, 'x'))));
  EXPECT_GT(stuck.Lost(), 0u);

  // The reader goes away: writing raises SIGPIPE, which must not end this process.
  ::close(ends[0]);
  LogWriter orphan(ends[1]);
  EXPECT_TRUE(WritesWithoutWaiting(orphan, {"a", "b"}));
  EXPECT_EQ(orphan.Lost(), 2u);
  ::close(ends[1]);
}

}  // namespace
}  // namespace signmaker::services
