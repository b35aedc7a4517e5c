/*
 * Finds the characters of a UTF-16 text that GBK cannot hold. It walks the text unit by unit and
 * joins each surrogate pair into one code point. Each non-ASCII point is re-encoded as UTF-8 and
 * passed to the shared conversion to GBK. A failed conversion marks the point as lacking, and a
 * lone surrogate is marked without trying.
 */
#include "platform/lost_characters.h"

#include "platform/code_conversion.h"
#include "platform/types.h"

namespace signmaker::platform {
namespace {

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The UTF-8 bytes of the character `point`, which is no surrogate.
Bytes Utf8Of(char32_t point) {
  // Example: U+4E2D is at least 0x800 and below 0x10000, so it takes three bytes: 0xE4, 0xB8,
  // 0xAD.
  if (point < 0x80) return {static_cast<std::uint8_t>(point)};
  if (point < 0x800) {
    return {static_cast<std::uint8_t>(0xC0 | (point >> 6)), static_cast<std::uint8_t>(0x80 | (point & 0x3F))};
  }
  if (point < 0x10000) {
    return {static_cast<std::uint8_t>(0xE0 | (point >> 12)), static_cast<std::uint8_t>(0x80 | ((point >> 6) & 0x3F)),
            static_cast<std::uint8_t>(0x80 | (point & 0x3F))};
  }
  return {static_cast<std::uint8_t>(0xF0 | (point >> 18)), static_cast<std::uint8_t>(0x80 | ((point >> 12) & 0x3F)),
          static_cast<std::uint8_t>(0x80 | ((point >> 6) & 0x3F)), static_cast<std::uint8_t>(0x80 | (point & 0x3F))};
}

}  // namespace

std::u32string CharactersGbkLacks(std::u16string_view text) {
  const CodeConversion& conversion = CodeConversion::Default();
  std::u32string lacking;
  for (std::size_t at = 0; at < text.size();) {
    char32_t point = text[at++];
    // ASCII is skipped without a conversion, since GBK holds it unchanged.
    if (point < 0x80) continue;
    if (IsHighSurrogate(point) && at < text.size() && IsLowSurrogate(text[at])) {
      // Example: 0xD83D then 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      point = 0x10000 + ((point - 0xD800) << 10) + (text[at++] - 0xDC00);
    } else if (IsHighSurrogate(point) || IsLowSurrogate(point)) {
      // A lone surrogate has no UTF-8 form, so it is counted as lacking without a conversion.
      lacking.push_back(point);
      continue;
    }
    Bytes gbk;
    if (!conversion.Convert(Utf8Of(point), "UTF-8", "GBK", &gbk).IsOk()) lacking.push_back(point);
  }
  return lacking;
}

}  // namespace signmaker::platform
