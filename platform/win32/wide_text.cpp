/*
 * Converts GBK text to and from the UTF-16 of the Windows wide functions, using the program's
 * default code conversion.
 */
#include "platform/win32/wide_text.h"

#include "platform/code_conversion.h"

namespace signmaker::platform::win32 {

std::wstring Wide(std::string_view gbk) {
  const std::u16string units = CodeConversion::Default().GbkToUtf16(gbk);
  // wchar_t is 16 bits on Windows, so each UTF-16 unit copies across unchanged.
  return std::wstring(units.begin(), units.end());
}

Text Narrow(std::wstring_view wide) {
  const std::u16string units(wide.begin(), wide.end());
  return CodeConversion::Default().Utf16ToGbk(units);
}

}  // namespace signmaker::platform::win32
