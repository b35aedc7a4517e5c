#pragma once
// Reading UTF-8, one character at a time. Every place that takes UTF-8 apart (the
// skin file's texts, the services' form values, the code conversions of both
// backends) reads it with these, so that all of them agree on what a character is.

#include <cstddef>
#include <string_view>

namespace signmaker {

// The character that begins at byte `at` of `bytes` (`at` below its size).
struct Utf8Char {
  // The bytes the sequence takes: the count its lead byte announces when that many
  // continuation bytes follow, else 1 (a lone byte that is no character).
  std::size_t length = 1;
  // The value the sequence writes; meaningful only when `valid`.
  char32_t point = 0;
  // A character: a lead byte of 00..7F or C2..F4 with all its continuation bytes, no
  // overlong form, no surrogate, nothing above U+10FFFF.
  bool valid = false;
  // The lead byte's continuation bytes run on to the end of `bytes` but are too few:
  // a character cut off at the end.
  bool cutOff = false;
};
Utf8Char DecodeUtf8(std::string_view bytes, std::size_t at);

// True when `bytes` is UTF-8 throughout (an empty text is).
bool IsUtf8(std::string_view bytes);

}  // namespace signmaker
