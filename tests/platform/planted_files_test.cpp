// Files that someone else put where the program writes or reads: links, pipes, a
// disk without room. The program neither writes through them, nor waits on them,
// nor dies of them.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/kernel.h"
#include "platform/runtime.h"
#include "platform/skin_engine.h"
#include "tests/support/status_printer.h"

namespace signmaker::platform {
namespace {

namespace fs = std::filesystem;

// A pipe left open would hold a reader or writer for ever; the operations must
// come back at once. Generous, so that a loaded machine does not fail the test.
constexpr auto ReturnLimit = std::chrono::seconds(20);

// Runs `operation` on a thread of its own; its result, or nullopt when it did not
// come back within the limit (the thread is then left behind, stuck).
template <typename Operation>
auto Bounded(Operation operation) -> std::optional<decltype(operation())> {
  std::packaged_task<decltype(operation())()> task(std::move(operation));
  auto result = task.get_future();
  std::thread(std::move(task)).detach();
  if (result.wait_for(ReturnLimit) != std::future_status::ready) return std::nullopt;
  return result.get();
}

class PlantedFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/signmaker-planted-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    fs::create_directory(folder_ / "elsewhere");
    std::ofstream(folder_ / "elsewhere/precious") << "keep me";
  }
  void TearDown() override { fs::remove_all(folder_); }

  // A link called `name` to the precious file elsewhere.
  Path LinkToPrecious(const std::string& name) {
    fs::create_symlink(folder_ / "elsewhere/precious", folder_ / name);
    return At(name);
  }
  Path Fifo(const std::string& name) {
    EXPECT_EQ(mkfifo((folder_ / name).c_str(), 0600), 0);
    return At(name);
  }
  Path At(const std::string& name) const { return Path((folder_ / name).native()); }
  std::string Precious() const {
    std::ifstream in(folder_ / "elsewhere/precious");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  fs::path folder_;
};

// The code of creating an output file at `path`.
StatusCode CreateCode(const Path& path) {
  std::unique_ptr<OutputFile> file;
  const Status status = Kernel::Default().CreateOutputFile(path, &file);
  EXPECT_EQ(status.IsOk(), file != nullptr);
  return status.Code();
}

TEST_F(PlantedFiles, TheOutputFileIsNeverALinkOrAPipe) {
  const Path link = LinkToPrecious("vink.zip");
  EXPECT_EQ(CreateCode(link), StatusCode::NotRegularFile);
  EXPECT_EQ(Precious(), "keep me");
  EXPECT_TRUE(fs::is_symlink(folder_ / "vink.zip"));

  const Path fifo = Fifo("pipe.zip");
  const auto created = Bounded([&] { return CreateCode(fifo); });
  ASSERT_TRUE(created.has_value()) << "creating the output file waited on a pipe";
  EXPECT_EQ(*created, StatusCode::NotRegularFile);

  // A regular file there is emptied and taken.
  std::ofstream(folder_ / "old.zip") << "old bytes";
  EXPECT_EQ(CreateCode(At("old.zip")), StatusCode::Ok);
  EXPECT_EQ(fs::file_size(folder_ / "old.zip"), 0u);
}

// A finished download takes its name from a link there without writing through it; a
// file put in place of the partial one meanwhile is neither renamed nor removed.
TEST_F(PlantedFiles, PublishingReplacesALinkAndLeavesAStrangerAlone) {
  const Path link = LinkToPrecious("vink.zip");
  std::unique_ptr<OutputFile> file;
  ASSERT_TRUE(Kernel::Default().CreateOutputFile(At("vink.zip.part"), &file).IsOk());
  EXPECT_TRUE(file->Publish(link).IsOk());
  EXPECT_EQ(Precious(), "keep me");
  EXPECT_FALSE(fs::is_symlink(folder_ / "vink.zip"));
  EXPECT_FALSE(fs::exists(folder_ / "vink.zip.part"));

  ASSERT_TRUE(Kernel::Default().CreateOutputFile(At("pkg.part"), &file).IsOk());
  fs::remove(folder_ / "pkg.part");
  fs::create_symlink(folder_ / "elsewhere/precious", folder_ / "pkg.part");
  EXPECT_EQ(file->Publish(At("pkg")).Code(), StatusCode::NotRegularFile);
  EXPECT_EQ(file->Discard().Code(), StatusCode::NotRegularFile);
  EXPECT_TRUE(fs::is_symlink(folder_ / "pkg.part"));
  EXPECT_FALSE(fs::exists(folder_ / "pkg"));
  EXPECT_EQ(Precious(), "keep me");
}

TEST_F(PlantedFiles, AttributesAreNeverSetThroughALinkOrOnAPipe) {
  const Path link = LinkToPrecious("jedata.dll");
  EXPECT_EQ(Runtime::Default().SetFileAttributeBits(link, FileAttributeHidden | FileAttributeSystem).Code(),
            StatusCode::NotRegularFile);
  char value[16];
  EXPECT_LT(getxattr((folder_ / "elsewhere/precious").c_str(), "user.DOSATTRIB", value, sizeof value), 0);

  const Path fifo = Fifo("pipe.she");
  const auto set =
      Bounded([&] { return Runtime::Default().SetFileAttributeBits(fifo, FileAttributeHidden).Code(); });
  ASSERT_TRUE(set.has_value()) << "setting attributes waited on a pipe";
  EXPECT_EQ(*set, StatusCode::NotRegularFile);
}

TEST_F(PlantedFiles, NoMarkIsSetThroughALink) {
  const Path link = LinkToPrecious("vink.zip");
  EXPECT_EQ(Runtime::Default().MarkFromInternet(link, "http://x.example/").Code(), StatusCode::NotRegularFile);
  char value[16];
  EXPECT_LT(getxattr((folder_ / "elsewhere/precious").c_str(), "user.xdg.origin.url", value, sizeof value), 0);
}

TEST_F(PlantedFiles, AWrittenFileReplacesALinkInsteadOfWritingThroughIt) {
  const Path link = LinkToPrecious("picture.jpg");
  ASSERT_TRUE(Runtime::Default().WriteFile(link, Bytes{1, 2, 3}).IsOk());
  EXPECT_EQ(Precious(), "keep me");
  EXPECT_FALSE(fs::is_symlink(folder_ / "picture.jpg"));
  EXPECT_EQ(fs::file_size(folder_ / "picture.jpg"), 3u);
}

TEST_F(PlantedFiles, TheSkinEngineIsNotWaitedForOnAPipe) {
  const Path fifo = Fifo("jedata.dll");
  const Bytes expected{1, 2, 3};
  const auto attached = Bounded([&] { return SkinEngine::Default().Attach(fifo, expected, At("skin.she"), "").Code(); });
  ASSERT_TRUE(attached.has_value()) << "loading the skin engine waited on a pipe";
  EXPECT_EQ(*attached, StatusCode::NotRegularFile);
}

// A download whose file does not fit on its disk fails at set-up: the file is
// allocated whole before it is mapped, instead of dying of SIGBUS on the first
// write into a page that has no room. Runs in a child with a private mount
// namespace holding a 1 MB tmpfs; skipped where namespaces cannot be made.
TEST_F(PlantedFiles, ADiskWithoutRoomFailsTheMappingNotTheProcess) {
  constexpr int Skipped = 77;
  const fs::path disk = folder_ / "disk";
  fs::create_directory(disk);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m") != 0) {
      _exit(Skipped);
    }
    std::unique_ptr<OutputFile> file;
    if (!Kernel::Default().CreateOutputFile(Path((disk / "vink.zip").native()), &file).IsOk()) _exit(2);
    std::unique_ptr<FileMapping> mapping;
    const Status mapped = file->Map(2500000, &mapping);
    if (mapping != nullptr) {
      // Without the allocation this is where the process would die.
      for (std::int64_t offset = 0; offset + ViewGranularity <= 2500000; offset += ViewGranularity) {
        std::unique_ptr<MappedView> view;
        if (mapping->MapView(offset, ViewGranularity, &view).IsOk()) view->Data()[0] = 1;
      }
      _exit(3);
    }
    if (mapped.Code() != StatusCode::NoSpace) _exit(5);
    struct stat status {};
    _exit(stat((disk / "vink.zip").c_str(), &status) == 0 && status.st_size == 0 ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
  if (WEXITSTATUS(status) == Skipped) GTEST_SKIP() << "no private mount namespace here";
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << "2: not created, 3: mapped without room, 4: not left empty, 5: another reason than NoSpace";
}

}  // namespace
}  // namespace signmaker::platform
