/*
 * Decodes percent escapes and splits a form body on '&' and '=' into decoded name and value pairs,
 * kept in order with duplicates as they come; one broken escape anywhere makes the whole body
 * fail.
 */
#include "services/url_form.h"

#include "text/ascii.h"

namespace signmaker::services {
std::optional<std::string> PercentDecoded(std::string_view encoded) {
  std::string bytes;
  bytes.reserve(encoded.size());
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    const char c = encoded[i];
    if (c == '+') {
      bytes.push_back(' ');
    } else if (c != '%') {
      bytes.push_back(c);
    } else {
      // Two characters must follow the '%': in "a%4" the '%' is at 1 and 1 + 2 equals the size, so
      // the text is refused.
      if (i + 2 >= encoded.size()) return std::nullopt;
      const int high = HexDigitValue(static_cast<unsigned char>(encoded[i + 1]));
      const int low = HexDigitValue(static_cast<unsigned char>(encoded[i + 2]));
      if (high < 0 || low < 0) return std::nullopt;
      bytes.push_back(static_cast<char>(high * 16 + low));
      i += 2;
    }
  }
  return bytes;
}

std::optional<std::vector<FormField>> FormFields(std::string_view body) {
  std::vector<FormField> fields;
  if (body.empty()) return fields;
  std::size_t from = 0;
  // Because the loop runs while from <= size, a trailing '&' adds a field with empty name and
  // value, so "a=1&" gives (a,1) and ("",""); for "a=1&b", from goes 0, 4, then 6 and stops.
  while (from <= body.size()) {
    std::size_t amp = body.find('&', from);
    if (amp == std::string_view::npos) amp = body.size();
    const std::string_view pair = body.substr(from, amp - from);
    // Only the first '=' splits, so "a=b=c" gives name a and value b=c.
    const std::size_t equals = pair.find('=');
    auto name = PercentDecoded(pair.substr(0, equals));
    auto value = PercentDecoded(equals == std::string_view::npos ? std::string_view{}
                                                                  : pair.substr(equals + 1));
    if (!name || !value) return std::nullopt;
    fields.emplace_back(std::move(*name), std::move(*value));
    from = amp + 1;
  }
  return fields;
}

}  // namespace signmaker::services
