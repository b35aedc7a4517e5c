/*
 * Turns a GBK line into a URL-encoded form value by converting it from GB2312 to UTF-8 and
 * escaping the bytes. It also finds the characters that block that conversion by converting each
 * character on its own and collecting each failure once.
 */
#include "maker/encode_line.h"

#include <algorithm>

#include "web/text_ops.h"

namespace signmaker {
namespace {

bool StaysPlain(std::uint8_t byte) {
  return byte == '-' || byte == '.' || (byte >= '0' && byte <= '9') ||
         (byte >= 'A' && byte <= 'Z');
}

}  // namespace

Text EncodeLine(std::string_view line, bool plainAlphanumerics,
                const platform::CodeConversion& conversion, platform::Status* status) {
  Bytes utf8;
  platform::Status converted = conversion.Convert(BytesFromText(line), "GB2312", "UTF-8", &utf8);
  const bool ok = converted.IsOk();
  if (status != nullptr) *status = std::move(converted);
  if (!ok) return Text();
  constexpr std::string_view HexDigits = "0123456789ABCDEF";
  Text encoded;
  // Each byte yields at most three characters, so this one reservation covers the worst case.
  encoded.reserve(utf8.size() * 3);
  for (const std::uint8_t byte : utf8) {
    if (plainAlphanumerics && StaysPlain(byte)) {
      encoded += static_cast<char>(byte);
    } else {
      encoded += '%';
      // For example, byte 0xE4 gives "%E4": the high nibble 0xE picks 'E' and the low nibble 4
      // picks '4'.
      encoded += HexDigits[byte >> 4];
      encoded += HexDigits[byte & 0x0F];
    }
  }
  return encoded;
}

std::vector<Text> CharactersOutsideGb2312(std::string_view line, const platform::CodeConversion& conversion) {
  std::vector<Text> outside;
  for (std::size_t at = 0; at < line.size();) {
    const std::size_t length = CharLength(line, at);
    const Text character(line.substr(at, length));
    at += length;
    Bytes utf8;
    if (conversion.Convert(BytesFromText(character), "GB2312", "UTF-8", &utf8).IsOk()) continue;
    // A linear search keeps each failing character once, in the order it first appears.
    if (std::find(outside.begin(), outside.end(), character) == outside.end()) outside.push_back(character);
  }
  return outside;
}

}  // namespace signmaker
