#pragma once
// Which replies the downloader takes: a size probe only with a success status, a
// range only when it carries exactly the bytes that were asked for. Anything else
// (an error page, another range, another file) would be written into the package
// as if it were part of it.

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/status.h"
#include "platform/types.h"

namespace signmaker {

// The numbers of a Content-Range value "bytes FIRST-LAST/TOTAL" (TOTAL may be "*").
struct ContentRangeValue {
  std::int64_t first = 0;
  std::int64_t last = 0;
  std::optional<std::int64_t> total;  // nullopt for "*"
};

// nullopt when `value` is not of that form, or LAST is below FIRST.
std::optional<ContentRangeValue> ParseContentRange(std::string_view value);

// A size probe's reply may give the package's length: a 2xx status.
bool IsSuccessStatus(int status);

// Whether the reply to a request for bytes `first` to `last` (the last byte clamped to
// the file) of a file of `total` bytes carries exactly them: a 206 whose Content-Range
// names that span (and that total, when it gives one). A task of a single range
// also takes a 200, the whole file. Fails with HttpStatus for another status and
// BadReply for another range.
platform::Status CheckRangeReply(int status, const std::optional<Text>& contentRange, std::int64_t first,
                                 std::int64_t last, std::int64_t total, bool singleRange);

}  // namespace signmaker
