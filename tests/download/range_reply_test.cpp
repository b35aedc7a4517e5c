// Which probe and range replies the downloader takes.
#include <gtest/gtest.h>

#include "download/range_reply.h"
#include "tests/support/status_printer.h"

namespace signmaker {
namespace {

// Only `bytes first-last/total` is parsed, with `*` giving an unknown total (nullopt). `last` must
// lie from `first` to total - 1, each number must fit std::int64_t, and nothing may follow the
// total.
TEST(ContentRange, ParsesOnlyTheWholeForm) {
  const struct {
    const char* value;
    std::optional<std::int64_t> first, last, total;
    bool parsed;
  } cases[] = {
      {"bytes 0-1048575/5000000", 0, 1048575, 5000000, true},
      {"bytes 4194304-4999999/*", 4194304, 4999999, std::nullopt, true},
      {"bytes 5-5/6", 5, 5, 6, true},
      {"bytes 6-5/10", {}, {}, {}, false},            // last before first
      {"bytes 0-9/9", {}, {}, {}, false},             // last past the total
      {"bytes 0-9/10 ", {}, {}, {}, false},           // trailing garbage
      {"bytes */10", {}, {}, {}, false},              // an unsatisfied range names no bytes
      {"items 0-9/10", {}, {}, {}, false},
      {"bytes -1-9/10", {}, {}, {}, false},
      {"bytes 0-99999999999999999999/10", {}, {}, {}, false},  // does not fit
      {"", {}, {}, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const auto range = ParseContentRange(c.value);
    ASSERT_EQ(range.has_value(), c.parsed);
    // A rejected value has no fields to compare.
    if (!range) continue;
    EXPECT_EQ(range->first, c.first);
    EXPECT_EQ(range->last, c.last);
    EXPECT_EQ(range->total, c.total);
  }
}

// The reply must name exactly the range asked for, with the same total. The asked `last` may equal
// the total, one past the final byte: asking 4194304-5000000 accepts a reply of 4194304-4999999. A
// 200 carrying the whole file counts only when `single` is set. An error status such as 500 or 416
// fails whatever its Content-Range says.
TEST(RangeReply, TakesOnlyTheBytesAskedFor) {
  constexpr std::int64_t total = 5000000;
  const struct {
    const char* name;
    int status;
    std::optional<Text> contentRange;
    std::int64_t first, last;
    bool single;
    platform::StatusCode code;
  } cases[] = {
      {"the range", 206, "bytes 1048576-2097151/5000000", 1048576, 2097151, false, platform::StatusCode::Ok},
      {"the last range, asked up to the total", 206, "bytes 4194304-4999999/5000000", 4194304, 5000000, false,
       platform::StatusCode::Ok},
      {"total left open", 206, "bytes 1048576-2097151/*", 1048576, 2097151, false, platform::StatusCode::Ok},
      {"another range", 206, "bytes 0-1048575/5000000", 1048576, 2097151, false, platform::StatusCode::BadReply},
      {"part of the range", 206, "bytes 1048576-1048577/5000000", 1048576, 2097151, false,
       platform::StatusCode::BadReply},
      {"another file", 206, "bytes 1048576-2097151/5000001", 1048576, 2097151, false, platform::StatusCode::BadReply},
      {"no Content-Range", 206, std::nullopt, 1048576, 2097151, false, platform::StatusCode::BadReply},
      {"whole file for several ranges", 200, std::nullopt, 0, 1048575, false, platform::StatusCode::HttpStatus},
      {"whole file for a single range", 200, std::nullopt, 0, 500000, true, platform::StatusCode::Ok},
      {"error page", 500, "bytes 1048576-2097151/5000000", 1048576, 2097151, false, platform::StatusCode::HttpStatus},
      {"not satisfiable", 416, "bytes */5000000", 1048576, 2097151, true, platform::StatusCode::HttpStatus},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the status code is compared, not the message that comes with it.
    EXPECT_EQ(CheckRangeReply(c.status, c.contentRange, c.first, c.last, total, c.single).Code(), c.code);
  }
}

// Any 2xx status passes, 206 and 299 included. 0, informational, redirect and error statuses do
// not.
TEST(RangeReply, AProbeNeedsASuccessStatus) {
  for (const int status : {200, 203, 206, 299}) EXPECT_TRUE(IsSuccessStatus(status)) << status;
  for (const int status : {0, 100, 199, 301, 404, 500}) EXPECT_FALSE(IsSuccessStatus(status)) << status;
}

}  // namespace
}  // namespace signmaker
