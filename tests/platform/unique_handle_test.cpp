// The one handle owner: every handle it takes is given back exactly once, whichever
// way it leaves the owner; and the system's own handles really are given back.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/unique_handle.h"

#ifdef _WIN32
#include "platform/win32/internet_handle.h"
#include "platform/win32/win32_handle.h"
#else
#include <fcntl.h>

#include <cerrno>

#include "platform/linux/file_descriptor.h"
#endif

namespace signmaker::platform {
namespace {

// Handles are numbers; 0 and -1 both mean none, as null and INVALID_HANDLE_VALUE do for
// kernel objects. Every close is recorded; closing 13 fails.
std::vector<int> closed;

struct RecordedTraits {
  using Handle = int;
  static int None() { return 0; }
  static bool IsNone(int handle) { return handle == 0 || handle == -1; }
  static bool Close(int handle) {
    closed.push_back(handle);
    return handle != 13;
  }
};
using Recorded = UniqueHandle<RecordedTraits>;

class UniqueHandleTest : public ::testing::Test {
 protected:
  void SetUp() override { closed.clear(); }
};

TEST_F(UniqueHandleTest, EachHandleIsClosedOnceWhicheverWayItLeaves) {
  {
    Recorded kept(1);
    Recorded moved(2);
    Recorded target(3);
    target = std::move(moved);  // 3 goes, 2 moves over
    Recorded constructed(std::move(target));
    Recorded replaced(4);
    replaced.Reset(5);  // 4 goes
    Recorded emptied(6);
    emptied.Reset();  // 6 goes
    Recorded selfMoved(7);
    Recorded& alias = selfMoved;
    selfMoved = std::move(alias);  // nothing goes
    EXPECT_EQ(closed, (std::vector<int>{3, 4, 6}));
    EXPECT_TRUE(kept.Valid());
    EXPECT_FALSE(moved.Valid());
    EXPECT_FALSE(target);
    EXPECT_EQ(constructed.Get(), 2);
    EXPECT_EQ(selfMoved.Get(), 7);
  }
  // Then the owners go, the last made first.
  EXPECT_EQ(closed, (std::vector<int>{3, 4, 6, 7, 5, 2, 1}));
}

TEST_F(UniqueHandleTest, NoneIsNeverClosedAndEveryNoneValueIsNone) {
  {
    Recorded empty;
    Recorded zero(0);
    Recorded minusOne(-1);  // the second value meaning none
    EXPECT_FALSE(empty.Valid());
    EXPECT_FALSE(zero.Valid());
    EXPECT_FALSE(minusOne.Valid());
    EXPECT_EQ(minusOne.Get(), 0);
    EXPECT_TRUE(minusOne.Close());
  }
  EXPECT_TRUE(closed.empty());
}

TEST_F(UniqueHandleTest, CloseReportsFailureAndClosesOnlyOnce) {
  Recorded failing(13);
  EXPECT_FALSE(failing.Close());
  EXPECT_TRUE(failing.Close());  // nothing left to close
  Recorded fine(14);
  EXPECT_TRUE(fine.Close());
  EXPECT_EQ(closed, (std::vector<int>{13, 14}));
}

TEST_F(UniqueHandleTest, ReleaseGivesUpTheHandleWithoutClosingIt) {
  {
    Recorded owner(8);
    EXPECT_EQ(owner.Release(), 8);
    EXPECT_FALSE(owner.Valid());
  }
  EXPECT_TRUE(closed.empty());
}

TEST_F(UniqueHandleTest, OutClosesWhatIsHeldAndTakesWhatIsWritten) {
  {
    Recorded owner(9);
    *owner.Out() = 10;
    EXPECT_EQ(closed, std::vector<int>{9});
    EXPECT_EQ(owner.Get(), 10);
  }
  EXPECT_EQ(closed, (std::vector<int>{9, 10}));
}

#ifdef _WIN32
TEST(SystemHandles, KernelAndInternetHandlesAreGivenBack) {
  HANDLE raw = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(raw, nullptr);
  DWORD flags = 0;
  {
    const win32::OwnedHandle event(raw);
    EXPECT_TRUE(::GetHandleInformation(raw, &flags));
  }
  EXPECT_FALSE(::GetHandleInformation(raw, &flags));
  EXPECT_FALSE(win32::OwnedHandle(INVALID_HANDLE_VALUE).Valid());

  const win32::WinInetApi* wininet = win32::WinInet();
  ASSERT_NE(wininet, nullptr);
  win32::InternetHandle root(wininet->InternetOpenW(L"signmaker test", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
  ASSERT_TRUE(root.Valid());
  EXPECT_TRUE(root.Close());
  EXPECT_FALSE(root.Valid());
}
#else
TEST(SystemHandles, AFileDescriptorIsGivenBack) {
  const int raw = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(raw, 0);
  {
    const FileDescriptor fd(raw);
    EXPECT_NE(::fcntl(raw, F_GETFD), -1);
  }
  EXPECT_EQ(::fcntl(raw, F_GETFD), -1);
  EXPECT_EQ(errno, EBADF);
}
#endif

}  // namespace
}  // namespace signmaker::platform
