#pragma once
// The window toolkit's own text conversion: the program's GBK texts to the UTF-16 of the
// wide Windows functions and back.

#include <string>
#include <string_view>

#include "platform/types.h"

namespace signmaker::platform::win32 {

// `text` (GBK) as UTF-16. A byte sequence that is no GBK character becomes U+FFFD.
std::wstring WideFromGbk(std::string_view text);

// `text` as GBK; a character that GBK lacks becomes "?".
Text GbkFromWide(std::wstring_view text);

}  // namespace signmaker::platform::win32
