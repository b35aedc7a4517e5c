#pragma once
// Texts on their way to and from the wide (W) functions of Windows. The program's
// GBK texts are converted here, by the program itself, so that they reach the system
// right whatever its own code page is.

#include <string>
#include <string_view>

#include "platform/types.h"

namespace signmaker::platform::win32 {

// GBK text as UTF-16 for a W function; a byte sequence that is no GBK character
// becomes "?".
std::wstring Wide(std::string_view gbk);

// UTF-16 from a W function as GBK text; a character that GBK cannot hold becomes "?".
Text Narrow(std::wstring_view wide);

// True when `c` separates folders in a path on Windows ("\\" or "/").
constexpr bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace signmaker::platform::win32
