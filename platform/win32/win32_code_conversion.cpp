// Code conversion with the system's code pages: 936 for GBK, 20936 for GB2312,
// 65001 for UTF-8, through MultiByteToWideChar and WideCharToMultiByte. The system
// takes some bytes that are no GBK character (0x80, 0xFF) as characters of its own,
// so the GBK units are checked here before the system converts them. A system without
// code page 20936 (Wine has none) reads GB2312 through 936, of which it is the part
// with both bytes in 0xA1..0xFE (lead up to 0xF7) and no private-use character.

#include <windows.h>

#include <cstring>
#include <optional>
#include <string>

#include "platform/code_conversion.h"
#include "text/text_ops.h"
#include "text/utf8.h"

namespace signmaker::platform {
namespace {

constexpr UINT CodePageGbk = 936;
constexpr UINT CodePageGb2312 = 20936;
constexpr UINT CodePageUtf16 = 1200;  // not a code page of the converters: the wide form itself

std::string Upper(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return upper;
}

// The code page of an encoding name; nullopt for a name the program does not use.
std::optional<UINT> CodePageOf(std::string_view name) {
  const std::string upper = Upper(name);
  if (upper == "GBK" || upper == "CP936") return CodePageGbk;
  if (upper == "GB2312" || upper == "EUC-CN") return CodePageGb2312;
  if (upper == "UTF-8" || upper == "UTF8") return CP_UTF8;
  if (upper == "UTF-16LE") return CodePageUtf16;
  return std::nullopt;
}

std::optional<std::wstring> ToWideStrict(std::string_view bytes, UINT codePage);

// GB2312 through code page 936, for a system that lacks 20936.
std::optional<std::wstring> Gb2312ThroughGbk(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) {
      at += 1;
      continue;
    }
    if (lead < 0xA1 || lead > 0xF7 || at + 1 >= bytes.size()) return std::nullopt;
    const auto trail = static_cast<unsigned char>(bytes[at + 1]);
    if (trail < 0xA1 || trail > 0xFE) return std::nullopt;
    at += 2;
  }
  auto wide = ToWideStrict(bytes, CodePageGbk);
  if (!wide) return std::nullopt;
  for (const wchar_t c : *wide) {
    if (c >= 0xE000 && c <= 0xF8FF) return std::nullopt;  // a cell GB2312 leaves empty
  }
  return wide;
}

// Bytes in `codePage` as UTF-16; nullopt when a sequence is invalid or cut off.
std::optional<std::wstring> ToWideStrict(std::string_view bytes, UINT codePage) {
  if (bytes.empty()) return std::wstring();
  if (codePage == CodePageGb2312 && !IsValidCodePage(CodePageGb2312)) return Gb2312ThroughGbk(bytes);
  if (codePage == CodePageUtf16) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::wstring wide(bytes.size() / 2, L'\0');
    std::memcpy(wide.data(), bytes.data(), bytes.size());
    return wide;
  }
  const int length = static_cast<int>(bytes.size());
  const int needed = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
  if (needed <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), length, wide.data(), needed) != needed) {
    return std::nullopt;
  }
  return wide;
}

// UTF-16 in `codePage`; nullopt when a character cannot be written there.
std::optional<std::string> FromWideStrict(std::wstring_view wide, UINT codePage) {
  if (wide.empty()) return std::string();
  if (codePage == CodePageUtf16) {
    return std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
  }
  const int length = static_cast<int>(wide.size());
  BOOL usedDefault = FALSE;
  // UTF-8 takes neither a default character nor best-fit rules; the others must not
  // replace a character with a look-alike.
  const DWORD flags = codePage == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL* const used = codePage == CP_UTF8 ? nullptr : &usedDefault;
  if (codePage == CodePageGb2312 && !IsValidCodePage(CodePageGb2312)) {
    for (const wchar_t c : wide) {
      if (c >= 0xE000 && c <= 0xF8FF) return std::nullopt;
    }
    auto gbk = FromWideStrict(wide, CodePageGbk);
    if (!gbk || !Gb2312ThroughGbk(*gbk)) return std::nullopt;
    return gbk;
  }
  const int needed = WideCharToMultiByte(codePage, flags, wide.data(), length, nullptr, 0, nullptr, used);
  if (needed <= 0 || usedDefault) return std::nullopt;
  std::string out(static_cast<std::size_t>(needed), '\0');
  if (WideCharToMultiByte(codePage, flags, wide.data(), length, out.data(), needed, nullptr, used) != needed ||
      usedDefault) {
    return std::nullopt;
  }
  return out;
}

std::wstring GbkToWide(std::string_view gbk) {
  std::wstring wide;
  wide.reserve(gbk.size());
  std::size_t at = 0;
  while (at < gbk.size()) {
    // The longest run of well-formed units goes to the system in one call.
    std::size_t end = at;
    while (end < gbk.size()) {
      const std::size_t unit = GbkUnitLength(gbk.substr(end));
      if (unit == 0) break;
      end += unit;
    }
    const std::string_view run = gbk.substr(at, end - at);
    if (const auto converted = ToWideStrict(run, CodePageGbk)) {
      wide += *converted;
    } else {
      // A unit that the code page leaves unassigned: convert one by one.
      for (std::size_t u = 0; u < run.size();) {
        const std::size_t unit = GbkUnitLength(run.substr(u));
        const auto one = ToWideStrict(run.substr(u, unit), CodePageGbk);
        wide += one ? *one : std::wstring(L"?");
        u += unit;
      }
    }
    if (end < gbk.size()) {
      wide += L'?';
      end += 1;
    }
    at = end;
  }
  return wide;
}

// Code points of UTF-8 as UTF-16; a byte sequence that is no UTF-8 character becomes
// "?", and a character cut off at the end gives one "?".
std::wstring Utf8ToWide(std::string_view utf8) {
  std::wstring wide;
  wide.reserve(utf8.size());
  std::size_t at = 0;
  while (at < utf8.size()) {
    const Utf8Char read = DecodeUtf8(utf8, at);
    if (!read.valid) {
      wide += L'?';
      if (read.cutOff) break;
      at += 1;
      continue;
    }
    char32_t point = read.point;
    if (point >= 0x10000) {
      point -= 0x10000;
      wide += static_cast<wchar_t>(0xD800 + (point >> 10));
      wide += static_cast<wchar_t>(0xDC00 + (point & 0x3FF));
    } else {
      wide += static_cast<wchar_t>(point);
    }
    at += read.length;
  }
  return wide;
}

// UTF-16 as GBK; a character that GBK cannot hold (a surrogate pair is one) and a
// lone surrogate become one "?" each.
std::string WideToGbk(std::wstring_view wide) {
  if (const auto whole = FromWideStrict(wide, CodePageGbk)) return *whole;
  std::string gbk;
  gbk.reserve(wide.size() * 2);
  std::size_t at = 0;
  while (at < wide.size()) {
    const wchar_t unit = wide[at];
    std::size_t length = 1;
    if (unit >= 0xD800 && unit <= 0xDBFF && at + 1 < wide.size() && wide[at + 1] >= 0xDC00 &&
        wide[at + 1] <= 0xDFFF) {
      length = 2;
    }
    const bool lone = length == 1 && unit >= 0xD800 && unit <= 0xDFFF;
    const auto one = lone ? std::nullopt : FromWideStrict(wide.substr(at, length), CodePageGbk);
    gbk += one ? *one : std::string("?");
    at += length;
  }
  return gbk;
}

class Win32CodeConversion final : public CodeConversion {
 public:
  Status Convert(const Bytes& bytes, std::string_view from, std::string_view to, Bytes* output) const override {
    output->clear();
    const auto source = CodePageOf(from);
    const auto target = CodePageOf(to);
    if (!source || !target) {
      return Status::NotConvertible("no conversion from " + Text(from) + " to " + Text(to));
    }
    const std::string_view input(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const Status invalid = Status::NotConvertible("the text is no " + Text(from) + " text");
    // The system takes 0x80 and 0xFF for characters of code page 936; GBK has none there.
    if (*source == CodePageGbk) {
      for (std::size_t at = 0; at < input.size();) {
        const std::size_t unit = GbkUnitLength(input.substr(at));
        if (unit == 0) return invalid;
        at += unit;
      }
    }
    const auto wide = ToWideStrict(input, *source);
    if (!wide) return invalid;
    const auto converted = FromWideStrict(*wide, *target);
    if (!converted) return Status::NotConvertible("the text has a character that " + Text(to) + " lacks");
    *output = BytesFromText(*converted);
    return {};
  }

  std::string GbkToUtf8(std::string_view gbk) const override {
    return FromWideStrict(GbkToWide(gbk), CP_UTF8).value_or(std::string());
  }

  Text Utf8ToGbk(std::string_view utf8) const override { return WideToGbk(Utf8ToWide(utf8)); }

  std::u16string GbkToUtf16(std::string_view gbk) const override {
    const std::wstring wide = GbkToWide(gbk);
    return std::u16string(wide.begin(), wide.end());
  }

  Text Utf16ToGbk(std::u16string_view utf16) const override {
    return WideToGbk(std::wstring(utf16.begin(), utf16.end()));
  }
};

}  // namespace

const CodeConversion& CodeConversion::Default() {
  // Never destroyed: download threads may still convert while the program ends.
  static const CodeConversion* const conversion = new Win32CodeConversion;
  return *conversion;
}

}  // namespace signmaker::platform
