/*
 * Cuts a piece of text out from between two delimiters, or takes a header line's value; positions
 * from Search are counted from 1.
 */
#include "web/text_between.h"

#include "text/text_ops.h"

namespace signmaker {
namespace {

// Lets a caller write a delimiter holding double quotes without escaping them.
constexpr std::string_view QuotePlaceholder = "#引号";

}  // namespace

Text TextBetween(std::string_view text, std::string_view left, std::string_view right, int start,
                 bool caseSensitive) {
  // "#引号" in either delimiter becomes a double quote before the search.
  const Text leftText = ReplaceAll(left, QuotePlaceholder, "\"");
  const Text rightText = ReplaceAll(right, QuotePlaceholder, "\"");
  const int leftAt = Search(text, leftText, start, caseSensitive);
  const int after = leftAt == NotFound ? NotFound : leftAt + static_cast<int>(leftText.size());
  const int rightAt = Search(text, rightText, after, caseSensitive);
  // A right delimiter right after the left one gives empty text, as a missing delimiter does.
  if (leftAt == NotFound || rightAt == NotFound || rightAt <= after) return Text();
  // For "a[bc]d" with "[" and "]", leftAt is 2, after is 3 and rightAt is 5, giving "bc".
  return Text(text.substr(static_cast<std::size_t>(after) - 1,
                          static_cast<std::size_t>(rightAt - after)));
}

Text HeaderValue(std::string_view text) {
  const int colon = Search(text, ":");
  if (colon == NotFound) return Text();
  // Because colon counts from 1, substr(colon) starts just past it: "Host: x" gives "x".
  return Trim(text.substr(static_cast<std::size_t>(colon)));
}

}  // namespace signmaker
