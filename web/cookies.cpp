/*
 * Merges a stored cookie list with a reply's cookies. Both lose their spaces, and the reply's
 * entries come first. Stored entries survive only when no reply entry has their name, and entries
 * ending in "=deleted" are dropped. The rest are joined with "; " and freed of exact duplicates,
 * and MergeCookies writes the results back into both arguments.
 */
#include "web/cookies.h"

#include "text/text_ops.h"

namespace signmaker {
namespace {

// A reply that deletes a cookie sets it to this value.
constexpr std::string_view DeletedMark = "=deleted";
constexpr std::string_view EntrySeparator = "; ";

// `text` without its last `count` bytes; empty when it is not longer.
Text WithoutLast(std::string_view text, std::size_t count) {
  // A negative count passed to Left gives an empty text.
  return Left(text, static_cast<int>(text.size()) - static_cast<int>(count));
}

}  // namespace

Text MergeCookies(Text& cookies, Text& replyCookies) {
  cookies = RemoveSpaces(cookies);
  replyCookies = RemoveSpaces(replyCookies);
  std::vector<Text> merged = Split(replyCookies, ";");
  for (Text& old : Split(cookies, ";")) {
    if (!HasCookieName(merged, CookieName(old))) merged.push_back(std::move(old));
  }
  Text joined;
  for (const Text& entry : merged) {
    if (Right(entry, static_cast<int>(DeletedMark.size())) == DeletedMark) continue;
    joined += entry;
    joined += EntrySeparator;
  }
  cookies = JoinDistinct(WithoutLast(joined, EntrySeparator.size()), EntrySeparator);
  return cookies;
}

Text CookieName(std::string_view entry) {
  const int equals = Search(entry, "=");
  // Search is 1-based, so equals minus one is the name's byte count: "a=1" gives 2 and the name
  // "a". An entry without "=" is its own name.
  return Trim(equals == NotFound ? entry : entry.substr(0, static_cast<std::size_t>(equals) - 1));
}

bool HasCookieName(const std::vector<Text>& entries, std::string_view name) {
  for (const Text& entry : entries) {
    if (CookieName(entry) == name) return true;
  }
  return false;
}

Text JoinDistinct(std::string_view text, std::string_view separator) {
  std::vector<Text> seen;
  Text joined;
  for (Text& item : Split(text, separator)) {
    if (IndexOfText(seen, item) != NotFound) continue;
    joined += item;
    joined += separator;
    seen.push_back(std::move(item));
  }
  return WithoutLast(joined, separator.size());
}

int IndexOfText(const std::vector<Text>& items, std::string_view text) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i] == text) return static_cast<int>(i) + 1;
  }
  return NotFound;
}

}  // namespace signmaker
