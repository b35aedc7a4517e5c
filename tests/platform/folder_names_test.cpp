// The program's files through folders of every name users have: a saved picture, its
// attributes, and the download file from its creation to its name, on both backends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/kernel.h"
#include "platform/paths.h"
#include "platform/runtime.h"
#include "tests/support/folder_names.h"
#include "tests/support/status_printer.h"
#include "tests/support/temp_folder.h"

namespace signmaker::platform {
namespace {

namespace fs = std::filesystem;

using testing::ReadAll;

class FolderNames : public ::testing::Test {
 protected:
  testing::TempFolder temp_;
  const fs::path root_ = temp_.Path();
};

TEST_F(FolderNames, FilesGoWhereTheSystemNamesTheFolder) {
  for (const std::u8string& name : testing::FolderNames()) {
    const fs::path folder = testing::FolderPath(root_, name);
    SCOPED_TRACE(reinterpret_cast<const char*>(name.c_str()));
    ASSERT_TRUE(fs::create_directory(folder));
    const Path where(folder.native());

    // A saved picture: the caption's name joined to the folder, its bytes exact.
    const Path picture = Join(where, "举心形牌子照.jpg");
    ASSERT_TRUE(Runtime::Default().WriteFile(picture, Bytes{0xFF, 0xD8, 0, 1}).IsOk());
    EXPECT_EQ(ReadAll(folder / fs::path(u8"举心形牌子照.jpg")), std::string("\xFF\xD8\x00\x01", 4));
    const Status hidden = Runtime::Default().SetFileAttributeBits(picture, FileAttributeHidden);
    EXPECT_TRUE(hidden.IsOk() || hidden.Code() == StatusCode::SystemError) << hidden.Reason();
    // Marked as from the internet where the file system keeps such marks, and never by a
    // file of its own beside the picture.
    const Status marked = Runtime::Default().MarkFromInternet(picture, "http://www.vobta.example/pic/1.jpg");
    EXPECT_TRUE(marked.IsOk() || marked.Code() == StatusCode::SystemError) << marked.Reason();

    // The download file: created under its partial name, sized, written, named.
    std::unique_ptr<OutputFile> file;
    ASSERT_TRUE(Kernel::Default().CreateOutputFile(Join(where, "vink.zip.part"), &file).IsOk());
    std::unique_ptr<FileMapping> mapping;
    ASSERT_TRUE(file->Map(3, &mapping).IsOk());
    {
      std::unique_ptr<MappedView> view;
      ASSERT_TRUE(mapping->MapView(0, 3, &view).IsOk());
      view->Data()[0] = 'z', view->Data()[1] = 'i', view->Data()[2] = 'p';
    }
    mapping.reset();
    ASSERT_TRUE(file->Publish(Join(where, "vink.zip")).IsOk());
    file.reset();
    EXPECT_EQ(ReadAll(folder / "vink.zip"), "zip");
    EXPECT_FALSE(fs::exists(folder / "vink.zip.part"));
    // Nothing went anywhere else.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()),
            static_cast<std::ptrdiff_t>(testing::FolderNames().size()));
}

}  // namespace
}  // namespace signmaker::platform
