// The texts of the update window's list: sizes, percentages, file names.

#include "update/update_texts.h"

#include <gtest/gtest.h>

namespace signmaker {
namespace {

// A value moves to the next unit only once it exceeds 1024 of the current one, so 1024 reads "1024
// Byte" and 1048576 reads "1024 KB". The quotient is rounded to one decimal and a trailing ".0" is
// dropped: 1076/1024 ≈ 1.051 gives "1.1 KB", while 1075/1024 ≈ 1.0498 gives "1 KB". A negative
// value stays in bytes.
TEST(SizeText, EveryRangeAndBoundary) {
  const struct {
    std::int32_t value;
    const char* text;
  } cases[] = {
      {0, "0 Byte"},           {1, "1 Byte"},          {1023, "1023 Byte"},
      {1024, "1024 Byte"},     {1025, "1 KB"},         {1076, "1.1 KB"},
      {1075, "1 KB"},          {1536, "1.5 KB"},       {1048524, "1023.9 KB"},
      {1048576, "1024 KB"},    {1048628, "1 MB"},      {5000000, "4.8 MB"},
      {104857600, "100 MB"},   {1073741824, "1024 MB"}, {1073741825 + 52428, "1 GB"},
      {2147483647, "2 GB"},    {-5, "-5 Byte"},
  };
  for (const auto& c : cases) EXPECT_EQ(SizeText(c.value), c.text) << c.value;
}

// The share is cut, not rounded: 2/3 gives 66 and 4999999/5000000 gives 99, so 100% shows only
// once every byte has come. A total of 0 gives 0 whatever was done, and 2147483647 of 2147483647
// gives 100 although 2147483647 × 100 does not fit in 32 bits.
TEST(PercentDone, TruncatesAndNeverDividesByZero) {
  const struct {
    std::int32_t done, total, percent;
  } cases[] = {
      {4999999, 5000000, 99}, {5000000, 5000000, 100}, {1, 3, 33},   {2, 3, 66},
      {0, 5000000, 0},        {0, 0, 0},               {12345, 0, 0}, {2147483647, 2147483647, 100},
  };
  for (const auto& c : cases) EXPECT_EQ(PercentDone(c.done, c.total), c.percent) << c.done << "/" << c.total;
}

// One trailing slash is passed over ("dir/" gives "dir"), but two leave the result empty. A query
// is not set apart, so its last slash decides. Bytes above ASCII pass through unchanged.
TEST(LastUrlSegment, TakesTheLastNonEmptySegmentOfTheSplit) {
  const struct {
    const char* url;
    const char* segment;
  } cases[] = {
      {"http://download.signmaker.example/vink.zip", "vink.zip"},
      {"http://host/dir/", "dir"},
      {"vink.zip", "vink.zip"},
      {"", ""},
      {"http://host/a//", ""},
      {"http://host/升级包.zip", "升级包.zip"},
      {"http://host/p.zip?x=1/2", "2"},
  };
  for (const auto& c : cases) EXPECT_EQ(LastUrlSegment(c.url), c.segment) << c.url;
}

// A failed update names the server and why when the server or the way to it failed,
// only why when this computer did, and always the way out.
TEST(UpdateFailureText, NamesTheServerOnlyWhenItFailed) {
  using platform::StatusCode;
  // The port and the path stay out of the text; only the host is named.
  const Text url = "http://download.signmaker.example:8080/files/vink.zip";
  const struct {
    platform::Status why;
    const char* text;
  } cases[] = {
      {platform::Status::CannotConnect("connection refused"),
       "更新失败（download.signmaker.example：无法连接服务器），请点击“手动下载”"},
      {platform::Status::HttpStatus("status 404"), "更新失败（download.signmaker.example：服务器的回复无效），请点击“手动下载”"},
      {platform::Status::NoSpace("No space left on device"), "更新失败（磁盘空间不足），请点击“手动下载”"},
      {platform::Status::SystemError("Permission denied"), "更新失败（Permission denied），请点击“手动下载”"},
      {{}, "更新失败，请点击“手动下载”"},
  };
  for (const auto& c : cases) EXPECT_EQ(UpdateFailureText(c.why, url), c.text) << c.why.Reason();
}

}  // namespace
}  // namespace signmaker
