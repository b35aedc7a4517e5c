// The output file of a download on the real system: created empty, sized and written
// through views, refused where it is no regular file, then published or discarded.
// The same cases run on both systems.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/kernel.h"
#include "tests/support/status_printer.h"
#include "tests/support/temp_folder.h"

namespace signmaker::platform {
namespace {

namespace fs = std::filesystem;

using testing::At;
using testing::ReadAll;

class OutputFiles : public ::testing::Test {
 protected:
  testing::TempFolder temp_;
  const fs::path folder_ = temp_.Path();
};

// The output file of a new download, with the code expected for its failure.
std::unique_ptr<OutputFile> Created(const Path& path, StatusCode expected = StatusCode::Ok) {
  std::unique_ptr<OutputFile> file;
  EXPECT_EQ(Kernel::Default().CreateOutputFile(path, &file).Code(), expected) << path.ToGbk();
  EXPECT_EQ(file != nullptr, expected == StatusCode::Ok);
  return file;
}

TEST_F(OutputFiles, AreEmptiedSizedAndWrittenThroughViews) {
  const fs::path file = folder_ / "pkg.zip";
  std::ofstream(file) << "old contents";
  auto output = Created(At(file));
  ASSERT_NE(output, nullptr);
  EXPECT_EQ(fs::file_size(file), 0u);

  constexpr std::int64_t size = 3 * ViewGranularity + 100;
  std::unique_ptr<FileMapping> mapping;
  ASSERT_TRUE(output->Map(size, &mapping).IsOk());
  output.reset();  // the mapping does not need the file open
  EXPECT_EQ(fs::file_size(file), static_cast<std::uintmax_t>(size));
  {
    std::unique_ptr<MappedView> view;
    ASSERT_TRUE(mapping->MapView(2 * ViewGranularity, ViewGranularity + 100, &view).IsOk());
    std::memcpy(view->Data() + ViewGranularity + 96, "tail", 4);
  }
  const struct {
    std::int64_t offset;
    std::size_t length;
  } refused[] = {{1, 10}, {ViewGranularity, 0}, {3 * ViewGranularity, 101}, {4 * ViewGranularity, 1}, {-ViewGranularity, 1}};
  for (const auto& r : refused) {
    std::unique_ptr<MappedView> view;
    EXPECT_EQ(mapping->MapView(r.offset, r.length, &view).Code(), StatusCode::InvalidArgument)
        << r.offset << " " << r.length;
    EXPECT_EQ(view, nullptr);
  }
  mapping.reset();
  const std::string contents = ReadAll(file);
  ASSERT_EQ(contents.size(), static_cast<std::size_t>(size));
  EXPECT_EQ(contents.substr(contents.size() - 4), "tail");
  EXPECT_EQ(contents.substr(0, 4), std::string(4, '\0'));
}

TEST_F(OutputFiles, TheRoomOnTheirDiskIsKnownBeforehand) {
  // The room of the folder a file goes into (the current directory for a bare name);
  // the file need not exist yet.
  for (const Path& path : {At(folder_ / "pkg.zip.part"), Path::FromGbk("pkg.zip.part")}) {
    std::uint64_t room = 0;
    ASSERT_TRUE(Kernel::Default().FreeSpace(path, &room).IsOk()) << path.ToGbk();
    EXPECT_GT(room, 0u) << path.ToGbk();
  }
  // A folder that is not there has no room to tell.
  std::uint64_t room = 1;
  EXPECT_EQ(Kernel::Default().FreeSpace(At(folder_ / "missing" / "pkg.zip"), &room).Code(), StatusCode::SystemError);
  EXPECT_EQ(room, 0u);
}

TEST_F(OutputFiles, RefuseWhatIsNoRegularFile) {
  Created(At(folder_), StatusCode::NotRegularFile);
  Created(At(folder_ / "none" / "x.bin"), StatusCode::SystemError);
  Created(Path(), StatusCode::InvalidArgument);
  auto empty = Created(At(folder_ / "empty.bin"));
  ASSERT_NE(empty, nullptr);
  std::unique_ptr<FileMapping> mapping;
  EXPECT_EQ(empty->Map(-1, &mapping).Code(), StatusCode::InvalidArgument);
  ASSERT_TRUE(empty->Map(0, &mapping).IsOk());
  std::unique_ptr<MappedView> view;
  EXPECT_EQ(mapping->MapView(0, 1, &view).Code(), StatusCode::InvalidArgument);
}

// A finished download takes its name, replacing an older package; one that is given
// up leaves nothing.
TEST_F(OutputFiles, ArePublishedOrDiscarded) {
  std::ofstream(folder_ / "pkg.zip") << "older package";
  auto output = Created(At(folder_ / "pkg.zip.part"));
  ASSERT_NE(output, nullptr);
  std::unique_ptr<FileMapping> mapping;
  ASSERT_TRUE(output->Map(5, &mapping).IsOk());
  mapping.reset();
  ASSERT_TRUE(output->Publish(At(folder_ / "pkg.zip")).IsOk());
  output.reset();
  EXPECT_EQ(ReadAll(folder_ / "pkg.zip"), std::string(5, '\0'));
  EXPECT_FALSE(fs::exists(folder_ / "pkg.zip.part"));

  output = Created(At(folder_ / "other.zip.part"));
  ASSERT_NE(output, nullptr);
  ASSERT_TRUE(output->Discard().IsOk());
  output.reset();
  EXPECT_FALSE(fs::exists(folder_ / "other.zip.part"));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace signmaker::platform
