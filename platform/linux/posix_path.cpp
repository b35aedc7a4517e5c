// Paths on Linux: the UTF-8 bytes of the file system's names.
#include "platform/code_conversion.h"
#include "platform/path.h"

namespace signmaker::platform {

Path Path::FromGbk(std::string_view gbk) { return Path(CodeConversion::Default().GbkToUtf8(gbk)); }

Text Path::ToGbk() const { return CodeConversion::Default().Utf8ToGbk(native_); }

}  // namespace signmaker::platform
