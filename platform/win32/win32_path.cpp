// Paths on Windows: the UTF-16 units of the wide functions.
#include "platform/path.h"
#include "platform/win32/wide_text.h"

namespace signmaker::platform {

Path Path::FromGbk(std::string_view gbk) { return Path(win32::Wide(gbk)); }

Text Path::ToGbk() const { return win32::Narrow(native_); }

}  // namespace signmaker::platform
