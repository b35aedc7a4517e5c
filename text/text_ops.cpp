/*
 * Walks GBK text one character at a time through CharLength, so matches, trims and case changes
 * fall only on character boundaries. ScanStart turns a 1-based start into a boundary, and FindFrom
 * tests MatchesAt at each boundary from there. Search, Split and ReplaceAll all build on FindFrom,
 * and their results are 0-based offsets plus one.
 */
#include "text/text_ops.h"

#include <string>

#include "text/ascii.h"

namespace signmaker {
namespace {

constexpr std::string_view FullWidthSpace = "\xA1\xA1";

unsigned char Byte(std::string_view text, std::size_t offset) {
  return static_cast<unsigned char>(text[offset]);
}

// Whether `needle` stands at byte `offset` of `text` (a character boundary).
bool MatchesAt(std::string_view text, std::size_t offset, std::string_view needle,
               bool caseSensitive) {
  // Comparing the remaining length rather than offset plus needle size cannot overflow; callers
  // pass an offset below the text's size.
  if (text.size() - offset < needle.size()) return false;
  const std::string_view candidate = text.substr(offset, needle.size());
  if (caseSensitive) return candidate == needle;
  for (std::size_t i = 0; i < needle.size();) {
    const std::size_t length = CharLength(needle, i);
    // The needle's own characters decide which bytes fold case: only a one-byte ASCII character
    // does, while a two-byte character, or a lone high byte at the needle's end, must match byte
    // for byte.
    if (length == 1 && Byte(needle, i) < 0x80) {
      if (LowerAscii(candidate[i]) != LowerAscii(needle[i])) return false;
    } else if (candidate.substr(i, length) != needle.substr(i, length)) {
      return false;
    }
    i += length;
  }
  return true;
}

// The first character boundary at or after byte `offset`.
std::size_t BoundaryAtOrAfter(std::string_view text, std::size_t offset) {
  std::size_t boundary = 0;
  while (boundary < offset && boundary < text.size()) boundary += CharLength(text, boundary);
  return boundary;
}

// The 0-based offset of the first match of a non-empty `needle` at or after the
// boundary `from`, or npos.
std::size_t FindFrom(std::string_view text, std::string_view needle, std::size_t from,
                     bool caseSensitive) {
  for (std::size_t offset = from; offset < text.size(); offset += CharLength(text, offset)) {
    if (MatchesAt(text, offset, needle, caseSensitive)) return offset;
  }
  return std::string_view::npos;
}

// The first boundary from which a search starting at 1-based `start` scans, or npos
// when the start lies beyond the text.
std::size_t ScanStart(std::string_view text, int start) {
  // A start that falls on a trail byte moves forward to the next character.
  if (start <= 1) return 0;
  const auto offset = static_cast<std::size_t>(start) - 1;
  if (offset >= text.size()) return std::string_view::npos;
  return BoundaryAtOrAfter(text, offset);
}

bool IsSpaceAt(std::string_view text, std::size_t offset, std::size_t length) {
  const std::string_view character = text.substr(offset, length);
  return character == " " || character == FullWidthSpace;
}

}  // namespace

std::size_t CharLength(std::string_view text, std::size_t offset) {
  // Looser than GbkUnitLength: any high byte with a byte after it counts as two, whatever that
  // byte is; a high byte that ends the text counts as one.
  return Byte(text, offset) >= 0x80 && offset + 1 < text.size() ? 2 : 1;
}

std::size_t GbkUnitLength(std::string_view rest) {
  if (rest.empty()) return 0;
  const unsigned char lead = Byte(rest, 0);
  if (lead < 0x80) return 1;
  if (lead >= 0x81 && lead <= 0xFE && rest.size() >= 2) {
    const unsigned char trail = Byte(rest, 1);
    if (trail >= 0x40 && trail <= 0xFE && trail != 0x7F) return 2;
  }
  return 0;
}

int Search(std::string_view text, std::string_view needle, int start, bool caseSensitive) {
  if (text.empty()) return NotFound;
  // The empty needle is answered before `start` is looked at, so it gives 1 even for a start past
  // the end.
  if (needle.empty()) return 1;
  const std::size_t from = ScanStart(text, start);
  if (from == std::string_view::npos) return NotFound;
  const std::size_t found = FindFrom(text, needle, from, caseSensitive);
  return found == std::string_view::npos ? NotFound : static_cast<int>(found) + 1;
}

int SearchLast(std::string_view text, std::string_view needle, int start, bool caseSensitive) {
  if (text.empty()) return NotFound;
  if (needle.empty()) return 1;
  const std::size_t from = ScanStart(text, start);
  if (from == std::string_view::npos) return NotFound;
  int last = NotFound;
  // Every boundary is tested and the last hit kept, stepping by character rather than by needle,
  // so overlapping matches count: "aa" in "aaa" gives 2.
  for (std::size_t offset = from; offset < text.size(); offset += CharLength(text, offset)) {
    if (MatchesAt(text, offset, needle, caseSensitive)) last = static_cast<int>(offset) + 1;
  }
  return last;
}

std::vector<Text> Split(std::string_view text, std::string_view delimiter) {
  std::vector<Text> items;
  if (text.empty()) return items;
  if (delimiter.empty()) {
    items.emplace_back(text);
    return items;
  }
  std::size_t itemStart = 0;
  // Each search resumes just past the previous delimiter, so "a;;b" gives "a", "" and "b", and
  // ";a" gives "" and "a".
  for (std::size_t found = FindFrom(text, delimiter, 0, true); found != std::string_view::npos;
       found = FindFrom(text, delimiter, itemStart, true)) {
    items.emplace_back(text.substr(itemStart, found - itemStart));
    itemStart = found + delimiter.size();
  }
  if (itemStart < text.size()) items.emplace_back(text.substr(itemStart));
  return items;
}

Text Trim(std::string_view text) {
  // first starts at the size as a mark for no non-space character yet; an all-space text leaves
  // first at the size and end at 0, and so gives an empty text.
  std::size_t first = text.size();
  std::size_t end = 0;
  for (std::size_t offset = 0; offset < text.size();) {
    const std::size_t length = CharLength(text, offset);
    if (!IsSpaceAt(text, offset, length)) {
      if (first == text.size()) first = offset;
      end = offset + length;
    }
    offset += length;
  }
  return first < end ? Text(text.substr(first, end - first)) : Text();
}

Text RemoveSpaces(std::string_view text) {
  Text result;
  result.reserve(text.size());
  for (std::size_t offset = 0; offset < text.size();) {
    const std::size_t length = CharLength(text, offset);
    if (!IsSpaceAt(text, offset, length)) result.append(text.substr(offset, length));
    offset += length;
  }
  return result;
}

Text ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  if (text.empty() || from.empty()) return Text(text);
  Text result;
  std::size_t copied = 0;
  // The search resumes past the matched text, so inserted text is never rescanned: "aa" to "a" on
  // "aaaa" gives "aa".
  for (std::size_t found = FindFrom(text, from, 0, true); found != std::string_view::npos;
       found = FindFrom(text, from, copied, true)) {
    result.append(text.substr(copied, found - copied));
    result.append(to);
    copied = found + from.size();
  }
  result.append(text.substr(copied));
  return result;
}

Text Lower(std::string_view text) {
  Text result(text);
  for (std::size_t offset = 0; offset < result.size();) {
    const std::size_t length = CharLength(result, offset);
    // Stepping by character leaves trail bytes in the range A to Z inside two-byte characters
    // unchanged.
    if (length == 1) result[offset] = LowerAscii(result[offset]);
    offset += length;
  }
  return result;
}

Text Left(std::string_view text, int count) {
  if (count <= 0) return Text();
  return Text(text.substr(0, static_cast<std::size_t>(count)));
}

Text Right(std::string_view text, int count) {
  if (count <= 0) return Text();
  const auto length = std::min(text.size(), static_cast<std::size_t>(count));
  return Text(text.substr(text.size() - length));
}

}  // namespace signmaker
