/*
 * Decides whether an HTTP reply may be written into a download. ParseContentRange reads a
 * Content-Range value with two helpers that each take their part off the front of the text, so
 * each step starts where the last one stopped. CheckRangeReply compares the parsed value with the
 * span that was asked for, and IsSuccessStatus decides whether a size probe's reply may give the
 * length.
 */
#include "download/range_reply.h"

#include <algorithm>
#include <limits>

namespace signmaker {
namespace {

// The decimal number at the front of `text`, taken off it; nullopt when there is
// none or it does not fit.
std::optional<std::int64_t> TakeNumber(std::string_view& text) {
  std::size_t digits = 0;
  std::int64_t value = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    const int digit = text[digits] - '0';
    // Rejects before multiplying: value*10+digit fits only while value <= (max-digit)/10. For a
    // digit of 8 the bound is 922337203685477579, so 922337203685477580 followed by 8 is refused,
    // while the same value followed by 7 gives exactly the maximum.
    if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
    ++digits;
  }
  // With no digits the text is left as it was.
  if (digits == 0) return std::nullopt;
  text.remove_prefix(digits);
  return value;
}

bool TakeText(std::string_view& text, std::string_view expected) {
  if (!text.starts_with(expected)) return false;
  text.remove_prefix(expected.size());
  return true;
}

}  // namespace

std::optional<ContentRangeValue> ParseContentRange(std::string_view value) {
  ContentRangeValue range;
  if (!TakeText(value, "bytes ")) return std::nullopt;
  const auto first = TakeNumber(value);
  if (!first || !TakeText(value, "-")) return std::nullopt;
  const auto last = TakeNumber(value);
  if (!last || *last < *first || !TakeText(value, "/")) return std::nullopt;
  range.first = *first;
  range.last = *last;
  // A "*" is accepted only when it is all that remains.
  if (value == "*") return range;
  range.total = TakeNumber(value);
  // Text after the total is refused, and so is a total that does not exceed the last byte: "bytes
  // 0-9/10" passes and "bytes 0-9/9" does not.
  if (!range.total || !value.empty() || *range.total <= range.last) return std::nullopt;
  return range;
}

bool IsSuccessStatus(int status) { return status >= 200 && status <= 299; }

platform::Status CheckRangeReply(int status, const std::optional<Text>& contentRange, std::int64_t first,
                                 std::int64_t last, std::int64_t total, bool singleRange) {
  // A 200 carries the whole file, so it is accepted only when the whole file is one range.
  if (status == 200 && singleRange) return {};
  if (status != 206) {
    return platform::Status::HttpStatus("status " + std::to_string(status) + " instead of 206");
  }
  // The last range is requested up to the total itself. Example: with a total of 3000000 and a
  // first byte of 2097152, the request ends at 3000000, and the expected last byte is 2999999.
  const std::int64_t expectedLast = std::min(last, total - 1);
  const Text expected = "bytes " + std::to_string(first) + "-" + std::to_string(expectedLast) + "/" +
                        std::to_string(total);
  const std::optional<ContentRangeValue> range = contentRange ? ParseContentRange(*contentRange) : std::nullopt;
  // A missing total ("*") passes, but a total that is given must match.
  if (!range || range->first != first || range->last != expectedLast || (range->total && *range->total != total)) {
    // A received value is quoted only up to its first 100 characters.
    return platform::Status::BadReply("Content-Range " +
                                      (contentRange ? "\"" + contentRange->substr(0, 100) + "\"" : Text("missing")) +
                                      " instead of " + expected);
  }
  return {};
}

}  // namespace signmaker
