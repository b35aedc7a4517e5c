#include "web/unescape_text.h"

#include <optional>
#include <string>

#include "text/ascii.h"
#include "text/text_ops.h"

// The decoding runs in five passes over the text, each of which frees what the pass
// before it made as soon as it can: the preparation (GBK), the conversion to UTF-16,
// the literal's escapes and `unescape` (both in place, since a decoded escape is never
// longer than its spelling), the conversion back to GBK, and the restoration (in place).
// The peak is about four times the reply (the reply, the prepared text, its UTF-16 form).

namespace signmaker {
namespace {

// Placeholders for what a single-quoted literal on one line cannot carry.
constexpr std::string_view LineBreak = "\r\n";
constexpr std::string_view LineBreakPlaceholder = "{$}";
constexpr std::string_view Apostrophe = "'";
constexpr std::string_view ApostrophePlaceholder = "\xA1\xAF";  // ’ in GBK
constexpr std::string_view JsonEscape = "\\u";
constexpr std::string_view UnescapeEscape = "%u";

bool IsLineTerminator(char16_t unit) {
  return unit == u'\n' || unit == u'\r' || unit == u'\u2028' || unit == u'\u2029';
}

bool IsOctalDigit(char16_t unit) { return unit >= u'0' && unit <= u'7'; }

// The number written by the `count` hexadecimal digits at `at`, or nullopt.
std::optional<char16_t> HexNumber(std::u16string_view units, std::size_t at, std::size_t count) {
  if (at + count > units.size()) return std::nullopt;
  unsigned value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    const int digit = HexDigitValue(units[i]);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return static_cast<char16_t>(value);
}

// The text as the literal is written: "\r\n" pairs and apostrophes replaced by their
// placeholders, a carriage return at the start dropped, "\u" read as "%u". One pass,
// character by character, with the same matches as replacing each in turn.
Text Prepared(std::string_view text) {
  Text prepared;
  prepared.reserve(text.size() + text.size() / 8);
  std::size_t at = 0;
  if (!text.empty() && text.front() == '\r' && !text.starts_with(LineBreak)) at = 1;
  while (at < text.size()) {
    const std::string_view rest = text.substr(at);
    if (rest.starts_with(LineBreak)) {
      prepared += LineBreakPlaceholder;
      at += LineBreak.size();
    } else if (rest.starts_with(JsonEscape)) {
      prepared += UnescapeEscape;
      at += JsonEscape.size();
    } else if (rest.starts_with(Apostrophe)) {
      prepared += ApostrophePlaceholder;
      at += Apostrophe.size();
    } else {
      const std::size_t length = CharLength(text, at);
      prepared.append(rest.substr(0, length));
      at += length;
    }
  }
  return prepared;
}

// Decodes, in place, a single-quoted string literal whose body is `units`, as the old
// script engine reads it; false when such a literal would not be valid.
bool DecodeLiteral(std::u16string& units) {
  std::size_t out = 0;
  const std::size_t size = units.size();
  for (std::size_t i = 0; i < size; ++i) {
    const char16_t unit = units[i];
    if (IsLineTerminator(unit)) return false;
    if (unit != u'\\') {
      units[out++] = unit;
      continue;
    }
    // A backslash at the end would escape the closing quote.
    if (++i == size) return false;
    const char16_t escaped = units[i];
    switch (escaped) {
      case u'n': units[out++] = u'\n'; break;
      case u'r': units[out++] = u'\r'; break;
      case u't': units[out++] = u'\t'; break;
      case u'b': units[out++] = u'\b'; break;
      case u'f': units[out++] = u'\f'; break;
      case u'x':
        if (const auto code = HexNumber(units, i + 1, 2)) {
          units[out++] = *code;
          i += 2;
        } else {
          units[out++] = escaped;
        }
        break;
      case u'0': case u'1': case u'2': case u'3': case u'4': case u'5': case u'6': case u'7': {
        // An octal escape: up to three digits from 0 to 377, two from 40 on.
        unsigned value = escaped - u'0';
        const std::size_t most = escaped <= u'3' ? 2 : 1;
        for (std::size_t taken = 0; taken < most && i + 1 < size && IsOctalDigit(units[i + 1]); ++taken) {
          value = value * 8 + (units[++i] - u'0');
        }
        units[out++] = static_cast<char16_t>(value);
        break;
      }
      default:
        // A backslash before a line terminator continues the literal on the next line;
        // before any other character ("\v", "\8" and "\9" included) it stands for it.
        if (!IsLineTerminator(escaped)) units[out++] = escaped;
    }
  }
  units.resize(out);
  return true;
}

// The script's `unescape`, in place: %XX and %uXXXX become the code units they name.
void Unescape(std::u16string& units) {
  std::size_t out = 0;
  const std::size_t size = units.size();
  for (std::size_t i = 0; i < size; ++i) {
    if (units[i] == u'%') {
      if (i + 1 < size && units[i + 1] == u'u') {
        if (const auto code = HexNumber(units, i + 2, 4)) {
          units[out++] = *code;
          i += 5;
          continue;
        }
      }
      if (const auto code = HexNumber(units, i + 1, 2)) {
        units[out++] = *code;
        i += 2;
        continue;
      }
    }
    units[out++] = units[i];
  }
  units.resize(out);
}

// Puts back, in place, what the placeholders stand for: every "’" becomes "'", then
// every "{$}" a line break. Neither replacement can make or break a match of the
// other, so one pass does both.
void Restore(Text& text) {
  std::size_t out = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::string_view rest = std::string_view(text).substr(at);
    if (rest.starts_with(ApostrophePlaceholder)) {
      text[out++] = '\'';
      at += ApostrophePlaceholder.size();
    } else if (rest.starts_with(LineBreakPlaceholder)) {
      text[out++] = '\r';
      text[out++] = '\n';
      at += LineBreakPlaceholder.size();
    } else {
      // `out` never passes `at`: each placeholder is longer than what it stands for.
      for (const std::size_t end = at + CharLength(text, at); at < end;) text[out++] = text[at++];
    }
  }
  text.resize(out);
}

}  // namespace

Text UnescapeText(std::string_view text, const platform::CodeConversion& conversion) {
  std::u16string units = conversion.GbkToUtf16(Prepared(text));
  if (!DecodeLiteral(units)) return Text();
  Unescape(units);
  Text decoded = conversion.Utf16ToGbk(units);
  units = std::u16string();
  Restore(decoded);
  return decoded;
}

}  // namespace signmaker
