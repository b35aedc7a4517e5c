#pragma once
// Small helpers over ASCII in texts: the case of the letters A to Z and blanks.
// Bytes outside ASCII are compared and kept as they are, so the helpers serve GBK
// texts, UTF-8 texts and the text of the wire alike.

#include <string_view>

namespace signmaker {

// `c` in small letters when it is one of the ASCII capitals A to Z.
constexpr char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The value of the hexadecimal digit `c` (0-9, a-f, A-F), or -1. A character wider
// than a byte (a UTF-16 unit) is taken as its code.
constexpr int HexDigitValue(char32_t c) {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a') + 10;
  if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A') + 10;
  return -1;
}

// True when `a` and `b` are the same, ASCII letters compared without case.
bool EqualsNoCase(std::string_view a, std::string_view b);

// True when `text` begins with `prefix`, ASCII letters compared without case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// `text` without blanks (spaces, tabs and line breaks) at either end.
std::string_view Trimmed(std::string_view text);

}  // namespace signmaker
