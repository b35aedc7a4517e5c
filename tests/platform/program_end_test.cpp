// The program-end routine and process end of the tree's run-time backend.
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/runtime.h"

namespace signmaker::platform {
namespace {

int end_calls = 0;
void CountEnd() {
  ++end_calls;
  std::fprintf(stderr, "end routine %d\n", end_calls);
}

TEST(ProgramEnd, EndProcessRunsTheRoutineOnceAndExitsWithTheCode) {
  EXPECT_EXIT(
      {
        Runtime::Default().AtProgramEnd(CountEnd);
        Runtime::Default().EndProcess(0);
      },
      ::testing::ExitedWithCode(0), "end routine 1\n$");
  EXPECT_EXIT(
      {
        Runtime::Default().AtProgramEnd(CountEnd);
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "end routine 1\n$");
}

}  // namespace
}  // namespace signmaker::platform
