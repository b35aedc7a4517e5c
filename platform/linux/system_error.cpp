#include "platform/linux/system_error.h"

#include <cerrno>
#include <cstring>

#include "platform/code_conversion.h"

namespace signmaker::platform {

Status ErrnoStatus(int error) {
  char buffer[256];
  // The GNU strerror_r gives its text, which may or may not be in the buffer.
  const char* text = strerror_r(error, buffer, sizeof buffer);
  const Text reason = CodeConversion::Default().Utf8ToGbk(text);
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return Status::NoSpace(reason);
    case ELOOP:
      return Status::NotRegularFile("a link is in the file's place");
    case EISDIR:
      return Status::NotRegularFile("a folder is in the file's place");
    default:
      return Status::SystemError(reason);
  }
}

}  // namespace signmaker::platform
